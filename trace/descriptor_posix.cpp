#include "trace/descriptor_posix.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace orvane {

namespace {

// The signal that a write failing with error raised, or 0 for none.
int SignalOfFailure(int error) {
  switch (error) {
    case EPIPE:
      return SIGPIPE;
    case EFBIG:
      return SIGXFSZ;  // only past the process's limit; past the file system's, none
    default:
      return 0;
  }
}

}  // namespace

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

WriteSignalsHeld::WriteSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  sigemptyset(&raised_);
  sigemptyset(&pendingBefore_);
  held_ = sigprocmask(SIG_BLOCK, &held, &previous_) == 0;
  // A signal the thread did not block was delivered before this: only one the host blocks
  // itself can be waiting, and the pending set is asked for only then.
  const bool hostBlocks =
      sigismember(&previous_, SIGPIPE) == 1 || sigismember(&previous_, SIGXFSZ) == 1;
  if (held_ && hostBlocks && sigpending(&pendingBefore_) != 0) sigfillset(&pendingBefore_);
}

WriteSignalsHeld::~WriteSignalsHeld() {
  if (!held_) return;
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    if (sigismember(&raised_, signal) != 1 || sigismember(&pendingBefore_, signal) == 1) {
      continue;
    }
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    const timespec noWait{};
    sigtimedwait(&one, nullptr, &noWait);
  }
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void WriteSignalsHeld::Failed(int error) {
  if (const int signal = SignalOfFailure(error)) sigaddset(&raised_, signal);
}

bool WriteAllSignalsHeld(int descriptor, std::string_view bytes) {
  WriteSignalsHeld signals;
  if (!signals.held()) return false;
  if (WriteAll(descriptor, bytes)) return true;
  signals.Failed(errno);
  return false;
}

}  // namespace orvane
