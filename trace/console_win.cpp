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

}  // namespace

void EchoToConsole(ConsoleHandles& console, WideView document) {
  console.owned = AllocConsole() != FALSE;
  console.out = GetStdHandle(STD_OUTPUT_HANDLE);
  console.in = GetStdHandle(STD_INPUT_HANDLE);
  WriteToConsole(console.out, VisibleOnConsole(document));
  WriteToConsole(console.out, kPrompt);
  WaitForInputLine(console.in);
  // A console the host had before stays with the host.
  if (console.owned) {
    FreeConsole();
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
