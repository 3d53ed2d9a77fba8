// The log files of the traced cases and the floor they are measured against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::bench {

// A log file kept near a fixed size: the traced cases append to it, and it is cut back to
// that size between runs, and within a run once it has grown by kRegrowBytes, so that a
// case appends to a file of the size it names however many iterations it takes.
class KeptLogFile {
 public:
  static constexpr uint64_t kRegrowBytes = 16u << 20;

  KeptLogFile(std::string path, uint64_t size);
  ~KeptLogFile();  // removes the file
  KeptLogFile(const KeptLogFile&) = delete;
  KeptLogFile& operator=(const KeptLogFile&) = delete;

  const std::string& path() const { return path_; }
  // Back to the kept size: a sparse file of that many zero bytes. False if the file system
  // refused it.
  bool Restore();
  // One more record of these many bytes went in; true once the file should be restored.
  bool Grew(uint64_t bytes);
  // The file's whole content (for reading back one record appended to an empty file).
  std::string Content() const;

 private:
  std::string path_;
  uint64_t size_;
  uint64_t grown_ = 0;
};

// The floor of a traced call: the system calls that the component makes for a record, made
// directly. Open the file for appending and reading, take its lock, find its size, read its
// last byte when it has one, one write of the record, close.
bool AppendLocked(const std::string& path, std::string_view record);
// The traced call's system calls before the lock: open for appending, one write, close.
bool AppendOnce(const std::string& path, std::string_view record);

// A fresh folder for the logs, under the system's temporary folder.
std::string MakeLogFolder();
void RemoveLogFolder(const std::string& folder);

}  // namespace orvane::bench
