#include "trace_terminal_posix.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "trace_terminal.h"

namespace orvane::host::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough to see that a call is waiting, short enough for three prompts per run.
constexpr int kQuietMilliseconds = 300;
constexpr int kPollMilliseconds = 50;
constexpr auto kLongestRun = std::chrono::seconds(20);

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TerminalRun RunAtTerminal(const std::function<int()>& child, std::string_view prompt) {
  TerminalRun run;
  // The child inherits unwritten output; written now, it appears once.
  std::fflush(nullptr);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) _exit(child());
  if (pid < 0) return run;

  const Clock::time_point deadline = Clock::now() + kLongestRun;
  for (;;) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      run.timedOut = true;
      break;
    }
    const bool prompted = EndsWith(run.transcript, prompt);
    pollfd output{terminal, POLLIN, 0};
    const int ready = poll(&output, 1, prompted ? kQuietMilliseconds : kPollMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      char buffer[4096];
      const ssize_t count = read(terminal, buffer, sizeof buffer);
      if (count <= 0) break;  // the child has ended and closed the terminal
      run.transcript.append(buffer, static_cast<size_t>(count));
    } else if (prompted) {
      run.transcript += kEnterMark;
      if (write(terminal, "\r", 1) != 1) break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(terminal);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace orvane::host::testing
