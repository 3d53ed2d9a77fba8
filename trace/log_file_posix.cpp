// The log append on Linux: the path in UTF-8, O_APPEND and one write per record.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "trace/descriptor_posix.h"
#include "trace/platform.h"
#include "trace/utf8_posix.h"

namespace orvane {
namespace {

// A write into a FIFO whose reader has gone raises SIGPIPE, which by default ends the
// process: the host's. So the signal is held back from this thread while the record goes
// in, and the one that such a write raised is taken before the thread's mask is put back;
// one that was already waiting is left to the host. On Linux sigprocmask sets the calling
// thread's mask, as pthread_sigmask does (which is newer than the library's glibc floor).
bool WriteAllToFifo(int file, std::string_view bytes) {
  sigset_t brokenPipe;
  sigset_t previous;
  sigset_t pending;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  const bool alreadyPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  if (sigprocmask(SIG_BLOCK, &brokenPipe, &previous) != 0) return false;
  const bool stored = WriteAll(file, bytes);
  if (!stored && errno == EPIPE && !alreadyPending) {
    const timespec noWait{};
    sigtimedwait(&brokenPipe, nullptr, &noWait);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return stored;
}

// Of the files a path opens, only a FIFO (or a terminal) cannot seek.
bool IsAPipe(int file) { return lseek(file, 0, SEEK_CUR) < 0 && errno == ESPIPE; }

}  // namespace

bool ToSystemFileName(const WideString& path, SystemFileName& name) {
  // A lone surrogate has no UTF-8 form: a replacement character would name another file.
  return ToUtf8(path, name);
}

// Opening a FIFO for writing waits until some process opens it for reading. Opened without
// blocking, a FIFO that nobody reads is refused at once, as a log that cannot be opened; the
// writes block again, so a reader that empties the FIFO at its own pace gets every record.
// (FIONBIO clears the flag as fcntl would; fcntl has a newer version on 32-bit x86.)
bool AppendToLogFile(const SystemFileName& name, std::string_view bytes) {
  const int file =
      open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (file < 0) return false;
  int nonBlocking = 0;
  // O_APPEND moves every write to the file's end and a regular file takes one write whole,
  // so concurrent writers' records follow one another.
  const bool stored = ioctl(file, FIONBIO, &nonBlocking) == 0 &&
                      (IsAPipe(file) ? WriteAllToFifo(file, bytes) : WriteAll(file, bytes));
  return close(file) == 0 && stored;
}

}  // namespace orvane
