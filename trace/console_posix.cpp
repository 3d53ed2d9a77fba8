// The console echo on Linux: the process's controlling terminal stands for the console
// window. Without one there is nothing to show and nobody to press Enter, so no echo.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "trace/console_text.h"
#include "trace/trace.h"
#include "trace/utf8_posix.h"

namespace orvane {

namespace {

constexpr std::string_view kPrompt = "\nPress any key to continue....";
constexpr size_t kInputBufferSize = 16;

// Set in ConsoleHandles while an echo has run; the terminal itself is closed by then.
char terminalMarker;

void WriteAll(int terminal, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(terminal, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Reads to the end of the input line, so none of it is left to end a later wait early.
// A terminal without line editing (the host's own setting) may deliver Enter as CR.
// End of input or a read error ends the wait too: no one can type a line any more.
void WaitForInputLine(int terminal) {
  termios settings{};
  const bool lineMode = tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ICANON);
  char buffer[kInputBufferSize];
  for (;;) {
    const ssize_t count = read(terminal, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    for (ssize_t i = 0; i < count; ++i) {
      if (buffer[i] == '\n' || (!lineMode && buffer[i] == '\r')) return;
    }
  }
}

// A process outside the terminal's foreground group is stopped (SIGTTIN) when it reads from
// it: the host would hang where no one sees the prompt, so such a process gets no echo.
bool InForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

}  // namespace

void EchoToConsole(ConsoleHandles& console, WideView document) {
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  if (InForeground(terminal)) {
    console.out = &terminalMarker;
    console.in = &terminalMarker;
    std::string text;
    ToUtf8(VisibleOnConsole(document), text);
    WriteAll(terminal, text);
    WriteAll(terminal, kPrompt);
    WaitForInputLine(terminal);
  }
  close(terminal);
}

// The terminal is the host's own and each echo closed what it opened: nothing to release.
void ReleaseEchoConsole(ConsoleHandles& console) {
  console.out = nullptr;
}

}  // namespace orvane
