#include "child_process_posix.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace orvane::testing {

namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

pid_t StartChild(const ChildBody& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

std::optional<int> WaitForChild(pid_t child, std::chrono::milliseconds allowed) {
  if (child <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return ExitCodeOf(status);
    if (ended < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

std::optional<int> RunInChild(const ChildBody& body, std::chrono::milliseconds allowed) {
  return WaitForChild(StartChild(body), allowed);
}

}  // namespace orvane::testing
