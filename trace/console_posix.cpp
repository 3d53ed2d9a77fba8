// The console echo on Linux: the process's controlling terminal stands for the console
// window. A host without one in the foreground (a desktop client started from the menu) gets
// a terminal window of the echo's own on its desktop; with no desktop there is nothing to
// show and nobody to press Enter, so no echo.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "trace/console_text.h"
#include "trace/console_window_posix.h"
#include "trace/descriptor_posix.h"
#include "trace/trace.h"
#include "trace/utf8_posix.h"

namespace orvane {

namespace {

constexpr std::string_view kPrompt = "\nPress any key to continue....";
constexpr size_t kInputBufferSize = 16;

// Set in ConsoleHandles while an echo has run; the terminal or window is closed by then.
char terminalMarker;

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
// it: the host would hang where no one sees the prompt, so such a process gets no echo there.
bool InForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

bool EchoOnTerminal(int terminal, std::string_view text) {
  if (terminal < 0 || !InForeground(terminal)) return false;
  WriteAll(terminal, text);
  WriteAll(terminal, kPrompt);
  WaitForInputLine(terminal);
  return true;
}

}  // namespace

void EchoToConsole(ConsoleHandles& console, WideView document) {
  std::string text;
  ToUtf8(VisibleOnConsole(document), text);
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (EchoOnTerminal(terminal, text) || EchoInTerminalWindow(text, kPrompt)) {
    console.out = &terminalMarker;
    console.in = &terminalMarker;
  }
  if (terminal >= 0) close(terminal);
}

// The terminal is the host's own, the window went with its echo: nothing to release.
void ReleaseEchoConsole(ConsoleHandles& console) {
  console.out = nullptr;
}

}  // namespace orvane
