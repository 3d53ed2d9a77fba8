// The console echo on Windows: a console of the component's own, or the host's if it has one.
#include <windows.h>

#include "trace/console_text.h"
#include "trace/trace.h"

namespace orvane {

namespace {

constexpr WideView kPrompt = u"\nPress any key to continue....";
constexpr DWORD kInputBufferSize = 16;
// Large console writes fail on some systems; a long document goes in pieces of this size,
// never between the two halves of a surrogate pair.
constexpr size_t kLargestWrite = 8192;

void WriteToConsole(HANDLE out, WideView text) {
  while (!text.empty()) {
    size_t count = text.size() < kLargestWrite ? text.size() : kLargestWrite;
    if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
    DWORD written = 0;
    if (!WriteConsoleW(out, text.data(), static_cast<DWORD>(count), &written, nullptr) || written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

// Line input hands a line longer than the buffer over in several reads, ending in CR LF.
// Reading to its end keeps the rest from ending a later echo's wait at once, when the
// console is the host's. A console without line input (the host's own setting) delivers
// Enter as a lone CR. A failed or empty read ends the wait: there is no console to type into.
void WaitForInputLine(HANDLE in) {
  DWORD mode = 0;
  const bool lineInput = GetConsoleMode(in, &mode) && (mode & ENABLE_LINE_INPUT);
  const WCHAR lineEnd = lineInput ? L'\n' : L'\r';
  WCHAR buffer[kInputBufferSize];
  for (;;) {
    DWORD count = 0;
    if (!ReadConsoleW(in, buffer, kInputBufferSize, &count, nullptr) || count == 0) return;
    for (DWORD i = 0; i < count; ++i) {
      if (buffer[i] == lineEnd) return;
    }
  }
}

// Ctrl+C and Ctrl+Break in a console of the component's own would, by the system's default,
// end the host's process with the user's unsaved work: while the echo waits they are taken
// and dropped. Any other event (the window closed, logoff, shutdown) goes on to the host.
BOOL WINAPI DropBreaks(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// Closing the window ends the process whatever a handler answers, so the component's window
// offers no close command: without its window menu it has no close button and Alt+F4 does
// nothing. The window belongs to the console's own process, where only its style can be
// changed from here. It goes with the console.
void RemoveCloseCommand() {
  HWND window = GetConsoleWindow();
  if (!window) return;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void EchoToConsole(ConsoleHandles& console, WideView document) {
  // The handler is in place before the console exists, so that no break slips in first. A
  // console the host had before is the host's: its keys and handlers stay as they were.
  SetConsoleCtrlHandler(DropBreaks, TRUE);
  console.owned = AllocConsole() != FALSE;
  if (console.owned) {
    RemoveCloseCommand();
  } else {
    SetConsoleCtrlHandler(DropBreaks, FALSE);
  }
  console.out = GetStdHandle(STD_OUTPUT_HANDLE);
  console.in = GetStdHandle(STD_INPUT_HANDLE);
  WriteToConsole(console.out, VisibleOnConsole(document));
  WriteToConsole(console.out, kPrompt);
  WaitForInputLine(console.in);
  // A console the host had before stays with the host. The handler goes only after the
  // console, for the same reason.
  if (console.owned) {
    FreeConsole();
    SetConsoleCtrlHandler(DropBreaks, FALSE);
    console.owned = false;
  }
}

void ReleaseEchoConsole(ConsoleHandles& console) {
  if (!console.out) return;
  if (console.owned) FreeConsole();
  console.owned = false;
  console.out = nullptr;
}

}  // namespace orvane
