// The file that `log --follow` reads while another process appends to it.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::host {

struct FileLook {
  enum class State { kMissing, kPresent, kUnreadable };
  State state = State::kMissing;
  // Which file the path names, the same string for as long as it names the same file: a file
  // deleted and made anew, or another one renamed over it, gives another.
  std::string identity;
  uint64_t size = 0;
  std::string reason;  // why it is missing or unreadable
};

// Looks at what a UTF-8 path names now, without reading it. Anything but a plain file (a
// folder, a FIFO, a device) is unreadable: a FIFO is never opened, so nothing blocks on it.
FileLook LookAtPath(const std::string& path);

// A file held open from one look to the next, so that what is appended to it just before it
// is renamed away can still be read. It is shared for reading, writing and deleting, so it
// never stands in the way of the component appending to it or of a user deleting it.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile() { Close(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Opens the plain file a UTF-8 path names, never waiting; its look, as LookAtPath's.
  FileLook Open(const std::string& path);
  // The held file's identity and size now.
  FileLook Look() const;
  // Appends to `bytes` up to `length` bytes found at `offset`; false, with the reason, if the
  // file cannot be read.
  bool ReadAt(uint64_t offset, size_t length, std::string& bytes, std::string& reason) const;
  void Close();
  bool isOpen() const { return handle_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;  // the descriptor or the handle
};

}  // namespace orvane::host
