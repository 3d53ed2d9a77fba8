// The terminal programs on this system that the echo's window may open.
#pragma once

#include <string>
#include <vector>

namespace orvane {

struct FoundTerminal {
  std::string path;
  // The option after which the command and its arguments follow; null where they follow
  // the program's name directly.
  const char* runOption;
};

// The folders that terminal programs are looked for in and that the terminal gets as its
// PATH: the absolute folders of the host's PATH, in order and joined by colons, or
// /usr/bin:/bin when PATH is unset or names none. A relative entry ("." or an empty one)
// names the host's working folder, from which nothing is to run: a terminal that is a
// script calls programs by name.
std::string ProgramSearchPath();

// The terminal programs in the folders of search, in the order they are tried: the one
// named in TERMINAL (a name in those folders, or an absolute path), then x-terminal-emulator,
// xdg-terminal-exec, gnome-terminal, konsole, xfce4-terminal, mate-terminal, fly-term and
// xterm.
std::vector<FoundTerminal> FindTerminals(const std::string& search);

}  // namespace orvane
