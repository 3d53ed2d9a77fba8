/*
 * Runs a child at a pseudo-terminal and drives it from the calling thread. The waiting methods
 * loop over Pump, which drains the terminal into output_, so a child that prints much does not
 * block on a full terminal. Reap stores the exit code in exitCode_, which tells the destructor
 * whether the pid is still its own to kill.
 */
#include "pseudo_terminal_posix.h"

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace orvane::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kPollInterval{20};

}  // namespace

TerminalChild::TerminalChild(const ChildBody& body) {
  child_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
  if (child_ == 0) _exit(body());
  if (child_ < 0) terminal_ = -1;
}

TerminalChild::~TerminalChild() {
  if (started() && !exitCode_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
}

void TerminalChild::Pump() {
  // A closed terminal makes the read return at once, so the pause keeps the callers' loops from
  // spinning.
  if (!ReadOutputFor(terminal_, kPollInterval, output_)) std::this_thread::sleep_for(kPollInterval);
}

bool TerminalChild::WaitForOutput(std::string_view text, milliseconds allowed) {
  if (!started()) return false;
  const auto deadline = steady_clock::now() + allowed;
  while (output_.find(text) == std::string::npos) {
    if (steady_clock::now() >= deadline) return false;
    Pump();
  }
  return true;
}

void TerminalChild::Type(std::string_view keys) {
  while (started() && !keys.empty()) {
    const ssize_t written = write(terminal_, keys.data(), keys.size());
    if (written <= 0) return;
    keys.remove_prefix(static_cast<size_t>(written));
  }
}

bool TerminalChild::Reap() {
  int status = 0;
  // A second waitpid on a collected child would fail, so the stored code is tested first.
  if (exitCode_ || waitpid(child_, &status, WNOHANG) != child_) return exitCode_.has_value();
  exitCode_ = ExitCodeOf(status);
  return true;
}

bool TerminalChild::StillRunningAfter(milliseconds allowed) {
  if (!started()) return false;
  const auto deadline = steady_clock::now() + allowed;
  while (steady_clock::now() < deadline) {
    if (Reap()) return false;
    Pump();
  }
  return !Reap();
}

std::optional<int> TerminalChild::WaitForExit(milliseconds allowed) {
  if (!started()) return std::nullopt;
  const auto deadline = steady_clock::now() + allowed;
  while (!Reap()) {
    if (steady_clock::now() >= deadline) return std::nullopt;
    Pump();
  }
  // Takes what the child wrote between the last Pump and its exit; a zero allowance still reads on
  // while data is ready.
  ReadOutputFor(terminal_, milliseconds(0), output_);
  return exitCode_;
}

}  // namespace orvane::testing
