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

// The terminal programs there are, in the order they are tried: the one named in TERMINAL,
// then x-terminal-emulator, xdg-terminal-exec, gnome-terminal, konsole, xfce4-terminal,
// mate-terminal, fly-term and xterm.
std::vector<FoundTerminal> FindTerminals();

}  // namespace orvane
