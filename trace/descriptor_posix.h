// File descriptors on Linux, as the log, the terminal echo and its window use them.
#pragma once

#include <signal.h>

#include <string_view>

namespace orvane {

// Writes every byte, going on after a write that a signal or a nearly full disk cut short.
// True only if all were written.
bool WriteAll(int descriptor, std::string_view bytes);

// Two signals that a failed write raises end the process by default, which is the host's:
// SIGPIPE, for a FIFO whose reader has gone, and SIGXFSZ, for a file that reached the
// process's file-size limit. While a WriteSignalsHeld lives, both are held back from the
// calling thread, so the write fails with EPIPE or EFBIG instead; a signal that such a
// failure raised is taken before the thread's mask is put back, and one that was already
// waiting is left to the host. On Linux sigprocmask sets the calling thread's mask, as
// pthread_sigmask does (which is newer than the library's glibc floor).
class WriteSignalsHeld {
 public:
  WriteSignalsHeld();
  ~WriteSignalsHeld();
  WriteSignalsHeld(const WriteSignalsHeld&) = delete;
  WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

  // False if the mask could not be set: nothing may be written then.
  bool held() const { return held_; }
  // After a write that failed with error (an errno value): takes the signal it raised.
  void Failed(int error);

 private:
  sigset_t previous_;
  sigset_t pendingBefore_;
  sigset_t raised_;
  bool held_;
};

// WriteAll with the two signals held back: false where they ended the process before.
bool WriteAllSignalsHeld(int descriptor, std::string_view bytes);

}  // namespace orvane
