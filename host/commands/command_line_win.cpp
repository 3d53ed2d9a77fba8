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

// Text lines as Windows' own text files have them, which type and an older Notepad show as
// lines: each LF after a CR.
std::string WithCarriageReturns(const char* bytes, size_t size) {
  std::string text;
  text.reserve(size + size / 16);
  for (const char* end = bytes + size; bytes != end; ++bytes) {
    if (*bytes == '\n') text += '\r';
    text += *bytes;
  }
  return text;
}

}  // namespace

// A console shows characters, whatever its code page, which stays as the user set it; a
// file or a pipe gets the UTF-8 bytes, with CR LF line ends when they are text.
bool WriteStandard(StandardStream stream, const char* bytes, size_t size, OutputKind kind) {
  const HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) {
    if (kind == OutputKind::kData) return WriteToFile(handle, bytes, size);
    const std::string text = WithCarriageReturns(bytes, size);
    return WriteToFile(handle, text.data(), text.size());
  }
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

// Explorer starts a console program in a console of its own: the program is the only process
// attached to it. In a command prompt cmd.exe is attached too.
bool ConsoleIsOwn() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

// Any key pressed down; what was typed before the question does not count.
void WaitForKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return;
  FlushConsoleInputBuffer(input);
  INPUT_RECORD event{};
  DWORD read = 0;
  while (ReadConsoleInputW(input, &event, 1, &read) && read == 1) {
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace orvane::host
