// The terminal programs the echo's window may open, and how each is told what to run.
#include "trace/terminal_programs_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace orvane {

namespace {

// How a terminal program is told to run a command: the option that takes the rest of its
// command line as the command and its arguments, or none where the command follows directly.
struct TerminalProgram {
  const char* name;
  const char* runOption;
};

// Tried in this order, after the program named in TERMINAL.
constexpr TerminalProgram kTerminalPrograms[] = {
    {"x-terminal-emulator", "-e"},  // the system's choice on Debian, Ubuntu, Astra Linux
    {"xdg-terminal-exec", nullptr},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"fly-term", "-e"},
    {"xterm", "-e"},
};
// For a program in TERMINAL that the table does not know: the option of xterm, which most
// terminals follow.
constexpr const char* kUsualRunOption = "-e";
// Where programs are looked for when PATH is not set.
constexpr const char* kDefaultSearchPath = "/usr/bin:/bin";

bool IsProgram(const std::string& path) {
  if (access(path.c_str(), X_OK) != 0) return false;
  const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return true;
  close(directory);
  return false;
}

// The program's path: the name itself when it holds a slash, otherwise the first match in
// the absolute folders of PATH (a relative one would run a program from the host's current
// folder); empty when there is none.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsProgram(name) ? name : std::string();
  const char* search = std::getenv("PATH");
  std::string_view folders = search ? search : kDefaultSearchPath;
  while (!folders.empty()) {
    const size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    folders.remove_prefix(end == std::string_view::npos ? folders.size() : end + 1);
    if (folder.empty() || folder.front() != '/') continue;
    std::string path = std::string(folder) + "/" + name;
    if (IsProgram(path)) return path;
  }
  return {};
}

const char* RunOptionOf(const std::string& program) {
  const std::string name = program.substr(program.rfind('/') + 1);
  for (const TerminalProgram& known : kTerminalPrograms) {
    if (name == known.name) return known.runOption;
  }
  return kUsualRunOption;
}

}  // namespace

std::vector<FoundTerminal> FindTerminals() {
  std::vector<FoundTerminal> found;
  const char* chosen = std::getenv("TERMINAL");
  if (chosen && *chosen) {
    std::string path = FindProgram(chosen);
    if (!path.empty()) found.push_back({path, RunOptionOf(chosen)});
  }
  for (const TerminalProgram& known : kTerminalPrograms) {
    std::string path = FindProgram(known.name);
    if (!path.empty()) found.push_back({path, known.runOption});
  }
  return found;
}

}  // namespace orvane
