#include "host/commands/follow_loop.h"

#include <csignal>
#include <thread>

#include "host/commands/command_error.h"

namespace orvane::host {
namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(100);

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

}  // namespace

int FollowUntilInterrupted(LogFollower& follower, std::ostream& out, std::ostream& err) {
  std::signal(SIGINT, OnInterrupt);
  while (!interrupted) {
    if (auto error = follower.Look(LogFollower::Clock::now())) {
      return ReportError(Unreadable(*error), err);
    }
    out.flush();
    // On Windows a closed pipe only fails the writes: there is no one left to print for.
    if (!out) return ReportError(OutputFailed(), err);
    if (!follower.behind()) std::this_thread::sleep_for(kLookInterval);
  }
  return kExitSuccess;
}

}  // namespace orvane::host
