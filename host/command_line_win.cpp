#include <windows.h>
#include <shellapi.h>

#include "host/command_line.h"
#include "host/text.h"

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

}  // namespace orvane::host
