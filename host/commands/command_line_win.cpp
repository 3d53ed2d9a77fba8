#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <string_view>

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

namespace {

// A console takes at most this many UTF-16 units in one call: older Windows refuse a larger
// write for want of memory.
constexpr size_t kConsolePiece = 8192;

HANDLE HandleOf(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool WriteToFile(HANDLE file, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!WriteFile(file, bytes, piece, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

bool WriteToConsole(HANDLE console, std::u16string_view text) {
  while (!text.empty()) {
    DWORD piece = static_cast<DWORD>(std::min(text.size(), kConsolePiece));
    // A surrogate pair goes out whole.
    if (piece < text.size() && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data(), piece, &written, nullptr) || written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

// Of each stream, the start of a character that the end of its last write to a console cut;
// at exit, one that no later write completed goes out as U+FFFD.
struct CutCharacter {
  char bytes[4];
  size_t size = 0;
};
struct CutCharacters {
  CutCharacter of[2];
  ~CutCharacters() {
    for (StandardStream stream : {StandardStream::kOutput, StandardStream::kError}) {
      const CutCharacter& cut = of[static_cast<int>(stream)];
      if (cut.size > 0) WriteToConsole(HandleOf(stream), FromUtf8({cut.bytes, cut.size}));
    }
  }
} cutCharacters;

}  // namespace

// A console shows characters, whatever its code page, which stays as the user set it; a
// file or a pipe gets the UTF-8 bytes as they are.
bool WriteStandard(StandardStream stream, const char* bytes, size_t size) {
  const HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return WriteToFile(handle, bytes, size);
  CutCharacter& cut = cutCharacters.of[static_cast<int>(stream)];
  std::string text(cut.bytes, cut.size);
  text.append(bytes, size);
  const size_t whole = WholeCharactersSize(text);
  cut.size = text.size() - whole;
  text.copy(cut.bytes, cut.size, whole);
  text.resize(whole);
  return WriteToConsole(handle, FromUtf8(text));
}

// A write to a closed pipe fails here and raises nothing.
void KeepRunningWhenOutputCloses() {}

// Fails, giving 0, when standard output is not a console.
size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO console{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) return 0;
  return static_cast<size_t>(console.srWindow.Right - console.srWindow.Left + 1);
}

}  // namespace orvane::host
