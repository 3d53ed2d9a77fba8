#include <sys/ioctl.h>
#include <unistd.h>

#include "host/commands/command_line.h"

namespace orvane::host {

// The arguments come as the bytes they were typed in: UTF-8 on the systems the host runs on.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// The terminal takes UTF-8 as it is.
void UseUtf8Output() {}

size_t TerminalColumns() {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace orvane::host
