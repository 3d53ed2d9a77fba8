// The 8-bit code page on Windows: the system's ANSI code page, with its own replacements.
// For a log record the host string is read twice, as the conversion needs: once for its
// length, once by the conversion, which writes straight into the record.
#include <windows.h>

#include <climits>
#include <cstring>

#include "trace/platform.h"
#include "trace/trace.h"

namespace orvane {

namespace {

// The conversion takes an int count; a longer text goes in pieces, never between the two
// halves of a surrogate pair.
constexpr size_t kLargestPiece = 1u << 28;

// Room enough for the converted text: the code page's longest character for every unit.
size_t MostAnsiBytes(size_t units) {
  CPINFO info;
  const bool known = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 0;
  return units * (known ? info.MaxCharSize : 4);
}

// Converts text into ansi, which has MostAnsiBytes(text.size()) bytes of room; returns the
// bytes written. A piece the system cannot convert is left out.
size_t ConvertToAnsi(WideView text, char* ansi, size_t room) {
  size_t written = 0;
  while (!text.empty()) {
    size_t count = text.size() < kLargestPiece ? text.size() : kLargestPiece;
    if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
    const size_t roomLeft = room - written;
    const int converted = WideCharToMultiByte(
        CP_ACP, 0, reinterpret_cast<LPCWCH>(text.data()), static_cast<int>(count), ansi + written,
        static_cast<int>(roomLeft < INT_MAX ? roomLeft : INT_MAX), nullptr, nullptr);
    if (converted > 0) written += static_cast<size_t>(converted);
    text.remove_prefix(count);
  }
  return written;
}

}  // namespace

void WideToAnsi(WideView text, std::string& ansi) {
  ansi.resize(MostAnsiBytes(text.size()));
  ansi.resize(ConvertToAnsi(text, &ansi[0], ansi.size()));
}

// The conversion's room and as much again for the line ends (see AppendDocument).
size_t DocumentRoom(size_t units) { return 2 * MostAnsiBytes(units); }

bool AppendDocument(const WCHAR_T* document, RecordBuffer& record) {
  const WideView text = ViewOf(document);
  const size_t most = MostAnsiBytes(text.size());
  // The conversion fills the upper half of the room; the line feeds are then stored as
  // CR LF from the lower half's start on. Each byte read yields at most two, so the bytes
  // written never overtake those still to be read.
  if (!record.Reserve(DocumentRoom(text.size()))) return false;
  char* out = record.end();
  const char* converted = out + most;
  size_t left = ConvertToAnsi(text, out + most, most);
  while (const void* lineFeed = std::memchr(converted, '\n', left)) {
    const size_t line = static_cast<size_t>(static_cast<const char*>(lineFeed) - converted);
    std::memmove(out, converted, line);
    out += line;
    *out++ = '\r';
    *out++ = '\n';
    converted += line + 1;
    left -= line + 1;
  }
  std::memmove(out, converted, left);
  record.MoveEndTo(out + left);
  return true;
}

}  // namespace orvane
