#include "session_bus_posix.h"

#include "child_process_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace orvane::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kStartTime{10000};

// Every message may be sent and watched; no service directory, so nothing is ever launched
// for a name that nobody owns. The bus listens on an abstract socket and on a socket in the
// folder, so its address has an entry of each kind.
constexpr const char* kConfiguration =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:abstract=@FOLDER@</listen>\n"
    "  <listen>unix:dir=@FOLDER@</listen>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// Starts program with its standard output on a pipe, standard input and error on /dev/null.
// Returns the child, or -1; output receives the pipe's reading end.
pid_t StartProgram(const std::vector<std::string>& arguments, int& output) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return -1;
  }
  output = pipeEnds[0];
  return child;
}

// Reads until text holds needle, the pipe closes or time runs out.
bool ReadPipeUntil(int pipe, std::string_view needle, milliseconds allowed, std::string& text) {
  const auto deadline = steady_clock::now() + allowed;
  while (text.find(needle) == std::string::npos) {
    if (steady_clock::now() >= deadline || !ReadOutputFor(pipe, milliseconds(20), text)) {
      return text.find(needle) != std::string::npos;
    }
  }
  return true;
}

void Stop(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  child = -1;
}

}  // namespace

SessionBus::SessionBus() {
  char folder[] = "/tmp/orvane-bus-XXXXXX";
  if (!mkdtemp(folder)) {
    failure_ = "no temporary folder for the bus";
    return;
  }
  folder_ = folder;
  if (StartDaemon()) StartMonitor();
}

SessionBus::~SessionBus() {
  Stop(monitor_);
  if (monitorOutput_ >= 0) close(monitorOutput_);
  Stop(daemon_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool SessionBus::StartDaemon() {
  std::string configuration = kConfiguration;
  for (size_t at; (at = configuration.find("@FOLDER@")) != std::string::npos;) {
    configuration.replace(at, 8, folder_);
  }
  const std::string configurationFile = folder_ + "/bus.conf";
  std::ofstream(configurationFile) << configuration;

  int output = -1;
  daemon_ = StartProgram({"dbus-daemon", "--config-file=" + configurationFile, "--nofork",
                          "--print-address"},
                         output);
  if (daemon_ < 0) {
    failure_ = "cannot start dbus-daemon";
    return false;
  }
  std::string printed;
  const bool addressed = ReadPipeUntil(output, "\n", kStartTime, printed);
  close(output);
  if (!addressed) {
    failure_ = "dbus-daemon is not installed or did not start";
    return false;
  }
  address_ = printed.substr(0, printed.find('\n'));
  return true;
}

bool SessionBus::StartMonitor() {
  monitor_ = StartProgram({"dbus-monitor", "--address", address_}, monitorOutput_);
  // The monitor has taken its place once the bus has told it its name and taken it back.
  if (monitor_ < 0 || !WaitForMonitor("member=NameLost", kStartTime)) {
    failure_ = "dbus-monitor is not installed or cannot watch the bus";
    return false;
  }
  return true;
}

bool SessionBus::WaitForMonitor(std::string_view text, milliseconds allowed) {
  return monitorOutput_ >= 0 && ReadPipeUntil(monitorOutput_, text, allowed, record_);
}

void SessionBus::ReadMonitorFor(milliseconds allowed) {
  if (monitorOutput_ >= 0) ReadOutputFor(monitorOutput_, allowed, record_);
}

}  // namespace orvane::testing
