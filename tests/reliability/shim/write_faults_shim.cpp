// Loaded into a log writer with LD_PRELOAD by the log fault tests, it stands in for two
// moments that a test cannot otherwise hold still:
//   - a write (write, pwrite, writev) that a file took only in part (a full disk, the
//     file-size limit) returns only after ORVANE_HOLD_PARTIAL_WRITE_MS milliseconds, as if the
//     writer were preempted right there, before it could repair its record;
//   - with ORVANE_NO_LOCKS set, flock fails with ENOLCK, as on a file system without locks;
//   - a connect to the Unix socket ORVANE_NOTICE_PROBE (the session bus the writer was given)
//     is refused at once and counted: each one is a notice, the component's report that a
//     record was not stored. orvane_refused_notices() tells the count.
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::atomic<int> refusedNotices{0};

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void HoldIfPartial(ssize_t written, size_t asked) {
  if (written <= 0 || static_cast<size_t>(written) >= asked) return;
  const char* hold = std::getenv("ORVANE_HOLD_PARTIAL_WRITE_MS");
  const long milliseconds = hold ? std::atol(hold) : 0;
  if (milliseconds <= 0) return;
  const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  const int saved = errno;
  nanosleep(&pause, nullptr);
  errno = saved;
}

}  // namespace

extern "C" {

ssize_t write(int descriptor, const void* bytes, size_t count) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t written = next(descriptor, bytes, count);
  HoldIfPartial(written, count);
  return written;
}

ssize_t pwrite(int descriptor, const void* bytes, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const ssize_t written = next(descriptor, bytes, count, offset);
  HoldIfPartial(written, count);
  return written;
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t count, off64_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  const ssize_t written = next(descriptor, bytes, count, offset);
  HoldIfPartial(written, count);
  return written;
}

ssize_t writev(int descriptor, const iovec* parts, int count) {
  static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
  size_t asked = 0;
  for (int part = 0; part < count; ++part) asked += parts[part].iov_len;
  const ssize_t written = next(descriptor, parts, count);
  HoldIfPartial(written, asked);
  return written;
}

int flock(int descriptor, int operation) {
  static const auto next = Next<int (*)(int, int)>("flock");
  if (std::getenv("ORVANE_NO_LOCKS")) {
    errno = ENOLCK;
    return -1;
  }
  return next(descriptor, operation);
}

int connect(int socket, const sockaddr* name, socklen_t length) {
  static const auto next = Next<int (*)(int, const sockaddr*, socklen_t)>("connect");
  const char* probe = std::getenv("ORVANE_NOTICE_PROBE");
  if (probe && name && name->sa_family == AF_UNIX &&
      std::strncmp(reinterpret_cast<const sockaddr_un*>(name)->sun_path, probe,
                   sizeof(sockaddr_un::sun_path)) == 0) {
    ++refusedNotices;
    errno = ECONNREFUSED;
    return -1;
  }
  return next(socket, name, length);
}

int orvane_refused_notices() { return refusedNotices.load(); }

}  // extern "C"
