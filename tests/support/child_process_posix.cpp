/*
 * Forks a child to run a function and polls for its end against a steady-clock deadline, killing
 * it when time runs out. A normal exit and a death by signal both come back as one int through
 * ExitCodeOf. ReadOutputFor stands apart and drains a descriptor the caller holds.
 */
#include "child_process_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace orvane::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kPollInterval{10};

}  // namespace

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ReadOutputFor(int output, milliseconds allowed, std::string& text) {
  const auto deadline = steady_clock::now() + allowed;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    pollfd ready{output, POLLIN, 0};
    // The time left is clamped to 0 because poll takes a negative timeout as endless; at 0 it
    // still reports data already there.
    if (poll(&ready, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0) return true;
    char buffer[4096];
    const ssize_t count = read(output, buffer, sizeof buffer);
    // A pipe reads as ended, a terminal that every process has closed as an error.
    if (count <= 0) return false;
    text.append(buffer, static_cast<size_t>(count));
  }
}

pid_t StartChild(const ChildBody& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

std::optional<int> WaitForChild(pid_t child, milliseconds allowed) {
  // A pid of -1 would make waitpid take any child, so a failed fork stops here.
  if (child <= 0) return std::nullopt;
  const auto deadline = steady_clock::now() + allowed;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return ExitCodeOf(status);
    if (ended < 0) return std::nullopt;
    if (steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  kill(child, SIGKILL);
  // Collects the killed child, so that no zombie is left.
  waitpid(child, &status, 0);
  return std::nullopt;
}

std::optional<int> RunInChild(const ChildBody& body, milliseconds allowed) {
  return WaitForChild(StartChild(body), allowed);
}

}  // namespace orvane::testing
