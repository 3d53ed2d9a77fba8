#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/logs/followed_file.h"

namespace orvane::host {
namespace {

// A followed log may grow past 2 GiB: a 32-bit off_t would fail its look and its reads there
// (the tool is built with _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "file offsets of 64 bits are needed");

FileLook Unreadable(const char* reason) {
  return {FileLook::State::kUnreadable, {}, 0, reason};
}

// Reads errno when the result is a failure, so it must be called before anything else can change
// it. Only ENOENT counts as missing; a refused permission, for example, is unreadable.
FileLook LookOf(int result, const struct stat& status) {
  if (result != 0) {
    if (errno == ENOENT) return {FileLook::State::kMissing, {}, 0, "it does not exist"};
    return Unreadable(std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) return Unreadable("it is a folder");
  if (!S_ISREG(status.st_mode)) {
    return Unreadable("it is not a plain file (a FIFO or a device), which cannot be followed");
  }
  // Device and inode together name a file: device 2049 and inode 131 give "2049:131". An inode
  // number alone may recur on another device.
  return {FileLook::State::kPresent,
          std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino),
          static_cast<uint64_t>(status.st_size), {}};
}

}  // namespace

FileLook LookAtPath(const std::string& path) {
  struct stat status {};
  const int result = stat(path.c_str(), &status);
  return LookOf(result, status);
}

FileLook HeldFile::Open(const std::string& path) {
  Close();
  // Without waiting: a FIFO put in the file's place would block the opening until a writer came.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // The failed result sends LookOf straight to the errno that open left, so this blank status is
    // not read.
    const struct stat none {};
    return LookOf(-1, none);
  }
  handle_ = fd;
  // Judged by the descriptor, not the path, so the look describes the very file now held even if
  // the path has since been given to another.
  const FileLook look = Look();
  if (look.state != FileLook::State::kPresent) Close();
  return look;
}

FileLook HeldFile::Look() const {
  struct stat status {};
  const int result = fstat(static_cast<int>(handle_), &status);
  return LookOf(result, status);
}

// The buffer is grown by the full length, then cut to what arrived: 100 bytes held and 10 read of
// 64 asked leave 110. At the end of the file nothing is added and the result is still true.
bool HeldFile::ReadAt(uint64_t offset, size_t length, std::string& bytes,
                      std::string& reason) const {
  const size_t start = bytes.size();
  bytes.resize(start + length);
  ssize_t got = -1;
  do {
    got = pread(static_cast<int>(handle_), bytes.data() + start, length,
                static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  bytes.resize(start + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got < 0) reason = std::strerror(errno);
  return got >= 0;
}

void HeldFile::Close() {
  if (handle_ != kNone) close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace orvane::host
