#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "host/commands/command_line.h"

namespace orvane::host {

// The arguments come as the bytes they were typed in: UTF-8 on the systems the host runs on.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// A line of text ends with LF here, as data does.
bool WriteStandard(StandardStream stream, const char* bytes, size_t size, OutputKind) {
  const int descriptor = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// A terminal window outlives the program it runs.
bool ConsoleIsOwn() { return false; }

void WaitForKey() {}
void KeepRunningWhenOutputCloses() { signal(SIGPIPE, SIG_IGN); }

size_t TerminalColumns() {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace orvane::host
