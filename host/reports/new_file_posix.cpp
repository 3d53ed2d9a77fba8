/*
 * Keeps one POSIX descriptor in handle_ from a successful Create until Close. Write and Seek pass
 * it on unchecked, so they belong between those two calls; with -1 there the system refuses with
 * EBADF and they return false.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/reports/new_file.h"

namespace orvane::host {

NewFile::Created NewFile::Create(const std::string& path, std::string& problem) {
  Close();
  int descriptor;
  do {
    // O_CREAT with O_EXCL makes the check for the name and the creation one step, so two processes
    // cannot both get it. The umask narrows 0666.
    descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor >= 0) {
    handle_ = descriptor;
    return Created::kDone;
  }
  if (errno == EEXIST) return Created::kNameTaken;
  problem = std::strerror(errno);
  return Created::kFailed;
}

bool NewFile::Write(const char* bytes, size_t size) {
  while (size > 0) {
    // One call may take only part: if 4 of 10 bytes go, the pointer moves by 4 and 6 remain.
    const ssize_t written = write(static_cast<int>(handle_), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool NewFile::Seek(uint64_t offset) {
  return lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool NewFile::Close() {
  if (handle_ < 0) return true;
  const int descriptor = static_cast<int>(handle_);
  // Cleared before closing, so that a second Close, such as the destructor's, cannot close a
  // number the system has since given to another file.
  handle_ = -1;
  // A close interrupted has closed the descriptor all the same on the systems the host runs on.
  return close(descriptor) == 0 || errno == EINTR;
}

std::string MachineName() {
  // The last byte stays zero, out of gethostname's reach, so a name cut short still ends.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace orvane::host
