// What the reports ask of the system: a file created under a name no other file has, and the
// name of the machine a report was made on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::host {

// A file this process created itself: creating it fails rather than open a file that is
// already there, or follow a link someone left under its name.
class NewFile {
 public:
  enum class Created { kDone, kNameTaken, kFailed };

  NewFile() = default;
  ~NewFile() { Close(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates the file at `path` (UTF-8), readable and writable as the process's new files are;
  // on kFailed, `problem` says why.
  Created Create(const std::string& path, std::string& problem);
  // Writes all the bytes, or false.
  bool Write(const char* bytes, size_t size);
  // Moves to `offset` from the start, where the next bytes go.
  bool Seek(uint64_t offset);
  // False when the file was open and its last bytes did not reach the disk.
  bool Close();

 private:
  intptr_t handle_ = -1;  // a descriptor, or a handle; -1 for none on both systems
};

// The machine's name as the network knows it; empty when the system does not say.
std::string MachineName();

}  // namespace orvane::host
