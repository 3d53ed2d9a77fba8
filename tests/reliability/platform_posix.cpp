#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform.h"
#include "session_bus_posix.h"

extern char** environ;

// Under AddressSanitizer freed blocks wait in a quarantine before they are reused: through a
// long run it grows the process by tens of MiB (measured: 16 MiB of quarantine still added
// 50 MiB over six million calls) and would hide a leak's growth in its own. Without it the
// resident size is the heap the program really holds.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }

namespace orvane::reliability {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  std::vector<char*> argv{self};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  started_ = posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ) == 0;
  handle_ = child;
}

ChildProcess::~ChildProcess() {
  if (started_) Wait();
}

int ChildProcess::Wait() {
  if (!started_) return -1;
  started_ = false;
  int status = 0;
  if (waitpid(static_cast<pid_t>(handle_), &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t ResidentBytes() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) * 1024;  // Linux counts it in KiB
}

constexpr const char* kBusAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

struct NoticeCounter::Bus {
  testing::SessionBus bus;
  std::optional<std::string> previousAddress;
};

NoticeCounter::NoticeCounter() : bus_(std::make_unique<Bus>()) {
  if (const char* address = std::getenv(kBusAddressVariable)) bus_->previousAddress = address;
  if (failure().empty()) setenv(kBusAddressVariable, bus_->bus.address().c_str(), 1);
}

NoticeCounter::~NoticeCounter() {
  if (bus_->previousAddress) {
    setenv(kBusAddressVariable, bus_->previousAddress->c_str(), 1);
  } else {
    unsetenv(kBusAddressVariable);
  }
}

std::string NoticeCounter::failure() const { return bus_->bus.failure(); }

int NoticeCounter::WaitFor(int expected, std::chrono::milliseconds allowed) {
  constexpr std::string_view kNotify = "member=Notify\n";
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  for (;;) {
    int count = 0;
    const std::string& record = bus_->bus.monitorRecord();
    for (size_t at = record.find(kNotify); at != std::string::npos;
         at = record.find(kNotify, at + 1)) {
      ++count;
    }
    if (count >= expected || std::chrono::steady_clock::now() >= deadline) return count;
    bus_->bus.ReadMonitorFor(std::chrono::milliseconds(50));
  }
}

}  // namespace orvane::reliability
