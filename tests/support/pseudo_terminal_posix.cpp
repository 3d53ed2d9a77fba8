#include "pseudo_terminal_posix.h"

#include <poll.h>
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

int RemainingMilliseconds(steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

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

bool TerminalChild::ReadFor(milliseconds allowed) {
  const auto deadline = steady_clock::now() + allowed;
  do {
    pollfd ready{terminal_, POLLIN, 0};
    if (poll(&ready, 1, RemainingMilliseconds(deadline)) <= 0) return true;
    char buffer[4096];
    const ssize_t count = read(terminal_, buffer, sizeof buffer);
    // Once the child and everything it started have closed the terminal, reads fail.
    if (count <= 0) return false;
    output_.append(buffer, static_cast<size_t>(count));
  } while (steady_clock::now() < deadline);
  return true;
}

void TerminalChild::Pump() {
  if (!ReadFor(kPollInterval)) std::this_thread::sleep_for(kPollInterval);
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
  if (exitCode_ || waitpid(child_, &status, WNOHANG) != child_) return exitCode_.has_value();
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
  ReadFor(milliseconds(0));
  return exitCode_;
}

}  // namespace orvane::testing
