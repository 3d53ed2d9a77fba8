#include <windows.h>
#include <shellapi.h>

#include "host/commands/command_line.h"
#include "unicode/utf.h"

namespace orvane::host {

// argv holds the arguments in the ANSI code page, which loses what it cannot show; the
// wide command line keeps every character.
std::vector<std::string> Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    arguments.push_back(ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  }
  LocalFree(wide);
  return arguments;
}

void UseUtf8Output() { SetConsoleOutputCP(CP_UTF8); }

bool WriteStandard(StandardStream stream, const char* bytes, size_t size) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!WriteFile(handle, bytes, piece, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// Fails, giving 0, when standard output is not a console.
size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO console{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) return 0;
  return static_cast<size_t>(console.srWindow.Right - console.srWindow.Left + 1);
}

}  // namespace orvane::host
