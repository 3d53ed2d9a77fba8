#include "trace_session_bus_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>

extern char** environ;

namespace orvane::host::testing {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr auto kLongestWait = std::chrono::seconds(5);
// The monitor reports losing its own name once it has become a monitor: from then on it
// sees every message.
constexpr const char* kMonitorReady = "member=NameLost";

// Starts a program found on PATH with its standard output into a pipe (*output, the reading
// end) or, without output, nowhere; standard input is empty. -1 if it could not be started.
pid_t Spawn(const std::vector<std::string>& arguments, int* output) {
  int pipeEnds[2] = {-1, -1};
  if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    close(pipeEnds[1]);
    if (pid < 0) {
      close(pipeEnds[0]);
    } else {
      *output = pipeEnds[0];
    }
  }
  return pid;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Appends what fd delivers to text until done(text); false on end of output or after
// kLongestWait.
bool ReadUntil(int fd, std::string& text, const std::function<bool(const std::string&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (!done(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return false;
    text.append(buffer, static_cast<size_t>(count));
  }
  return true;
}

// dbus-monitor prints each message as a header line and its arguments indented below it;
// a top-level string argument reads `   string "text"`.
std::vector<std::vector<std::string>> NotifyCallsIn(const std::string& monitored) {
  constexpr std::string_view kStringArgument = "   string \"";
  std::vector<std::vector<std::string>> calls;
  bool inNotify = false;
  std::istringstream lines(monitored);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') {
      inNotify = line.find("member=Notify") != std::string::npos;
      if (inNotify) calls.emplace_back();
    } else if (inNotify && line.compare(0, kStringArgument.size(), kStringArgument) == 0 &&
               line.back() == '"') {
      calls.back().push_back(line.substr(kStringArgument.size(),
                                         line.size() - kStringArgument.size() - 1));
    }
  }
  return calls;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  int daemonOutput = -1;
  const pid_t starter = Spawn({"dbus-daemon", "--session", "--fork", "--nopidfile",
                               "--print-address=1", "--print-pid=1"},
                              &daemonOutput);
  if (starter < 0) {
    error_ = "dbus-daemon could not be started";
    return;
  }
  std::string printed;
  // Two lines: the address, then the pid.
  const bool told = ReadUntil(daemonOutput, printed, [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n') >= 2;
  });
  close(daemonOutput);
  WaitForExit(starter);
  std::istringstream lines(printed);
  std::string pid;
  if (!told || !std::getline(lines, address_) || !std::getline(lines, pid) || address_.empty() ||
      pid.empty()) {
    error_ = "dbus-daemon printed no address and pid: " + printed;
    return;
  }
  daemon_ = static_cast<pid_t>(std::atol(pid.c_str()));

  monitor_ = Spawn({"dbus-monitor", "--address", address_}, &monitorOutput_);
  if (monitor_ < 0 || !ReadMonitorUntil(kMonitorReady)) {
    error_ = "dbus-monitor did not start watching the bus";
    return;
  }
  monitored_.clear();

  const char* previous = std::getenv(kAddressVariable);
  hadAddress_ = previous != nullptr;
  if (hadAddress_) previousAddress_ = previous;
  setenv(kAddressVariable, address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  if (hadAddress_) {
    setenv(kAddressVariable, previousAddress_.c_str(), 1);
  } else {
    unsetenv(kAddressVariable);
  }
  if (monitor_ > 0) {
    kill(monitor_, SIGTERM);
    WaitForExit(monitor_);
  }
  if (monitorOutput_ >= 0) close(monitorOutput_);
  // The daemon forked away from the process that started it: it is not ours to wait for.
  if (daemon_ > 0) kill(daemon_, SIGTERM);
}

bool PrivateSessionBus::ReadMonitorUntil(const std::string& text) {
  return ReadUntil(monitorOutput_, monitored_,
                   [&](const std::string& seen) { return seen.find(text) != std::string::npos; });
}

std::vector<std::vector<std::string>> PrivateSessionBus::TakeNotifyCalls() {
  // A signal of the test's own, sent after everything asked about: once the monitor shows
  // it, it has shown every message before it.
  const std::string member = "Sentinel" + std::to_string(++sentinels_);
  const pid_t sender = Spawn({"dbus-send", "--address=" + address_, "--type=signal", "/",
                              "orvane.test." + member},
                             nullptr);
  if (sender < 0 || WaitForExit(sender) != 0 || !ReadMonitorUntil("member=" + member + "\n")) {
    error_ = "the monitor never showed the test's own signal";
    return {};
  }
  const size_t end = monitored_.find("member=" + member + "\n");
  const size_t lineStart = monitored_.rfind('\n', end);
  const size_t taken = lineStart == std::string::npos ? 0 : lineStart + 1;
  std::vector<std::vector<std::string>> calls = NotifyCallsIn(monitored_.substr(0, taken));
  monitored_.erase(0, monitored_.find('\n', end) + 1);
  return calls;
}

}  // namespace orvane::host::testing
