#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/logs/followed_file.h"

namespace orvane::host {
namespace {

// Closes the descriptor however the look ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileLook Unreadable(const char* reason) {
  return {FileLook::State::kUnreadable, {}, 0, reason};
}

}  // namespace

FileLook LookAtFile(const std::string& path, uint64_t offset, std::string& bytes) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return {FileLook::State::kMissing, {}, 0, "it does not exist"};
    return Unreadable(std::strerror(errno));
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) return Unreadable(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return Unreadable("it is a folder");
  FileLook look{FileLook::State::kPresent,
                std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino),
                static_cast<uint64_t>(status.st_size), {}};
  char buffer[64 * 1024];
  for (off_t at = static_cast<off_t>(offset); offset < look.size;) {
    const ssize_t got = pread(file.get(), buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Unreadable(std::strerror(errno));
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return look;
}

}  // namespace orvane::host
