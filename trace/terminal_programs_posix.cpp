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
// Where programs are looked for when PATH is unset or names no absolute folder.
constexpr const char* kDefaultSearchPath = "/usr/bin:/bin";

bool IsProgram(const std::string& path) {
  if (access(path.c_str(), X_OK) != 0) return false;
  const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return true;
  close(directory);
  return false;
}

// Takes the first entry of a colon-separated list off the list.
std::string_view TakeEntry(std::string_view& list) {
  const size_t end = list.find(':');
  const std::string_view entry = list.substr(0, end);
  list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
  return entry;
}

// The first program of the name in the folders of search; empty when there is none.
std::string FindProgram(std::string_view search, const std::string& name) {
  while (!search.empty()) {
    const std::string_view folder = TakeEntry(search);
    std::string path = std::string(folder) + "/" + name;
    if (IsProgram(path)) return path;
  }
  return {};
}

// The program TERMINAL names: an absolute path as it is, a bare name from the folders of
// search. A relative path with a slash would run a program from the host's working folder.
std::string FindChosenProgram(const std::string& search, const std::string& chosen) {
  if (chosen.front() == '/') return IsProgram(chosen) ? chosen : std::string();
  if (chosen.find('/') != std::string::npos) return {};
  return FindProgram(search, chosen);
}

const char* RunOptionOf(const std::string& program) {
  const std::string name = program.substr(program.rfind('/') + 1);
  for (const TerminalProgram& known : kTerminalPrograms) {
    if (name == known.name) return known.runOption;
  }
  return kUsualRunOption;
}

}  // namespace

std::string ProgramSearchPath() {
  const char* path = std::getenv("PATH");
  std::string_view entries = path ? path : "";
  std::string search;
  while (!entries.empty()) {
    const std::string_view entry = TakeEntry(entries);
    if (entry.empty() || entry.front() != '/') continue;
    if (!search.empty()) search += ':';
    search += entry;
  }
  return search.empty() ? kDefaultSearchPath : search;
}

std::vector<FoundTerminal> FindTerminals(const std::string& search) {
  std::vector<FoundTerminal> found;
  const char* chosen = std::getenv("TERMINAL");
  if (chosen && *chosen) {
    std::string path = FindChosenProgram(search, chosen);
    if (!path.empty()) found.push_back({path, RunOptionOf(chosen)});
  }
  for (const TerminalProgram& known : kTerminalPrograms) {
    std::string path = FindProgram(search, known.name);
    if (!path.empty()) found.push_back({path, known.runOption});
  }
  return found;
}

}  // namespace orvane
