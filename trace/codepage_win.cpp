// The 8-bit code page on Windows: the system's ANSI code page, with its own replacements.
#include <windows.h>

#include "trace/trace.h"

namespace orvane {

namespace {

// The conversion takes an int count; a longer text goes in pieces, never between the two
// halves of a surrogate pair.
constexpr size_t kLargestPiece = 1u << 28;

void AppendAnsi(WideView piece, std::string& ansi) {
  const auto wide = reinterpret_cast<LPCWCH>(piece.data());
  const int length = static_cast<int>(piece.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  const size_t start = ansi.size();
  ansi.resize(start + static_cast<size_t>(size));
  const int converted =
      WideCharToMultiByte(CP_ACP, 0, wide, length, &ansi[start], size, nullptr, nullptr);
  ansi.resize(start + (converted > 0 ? static_cast<size_t>(converted) : 0));
}

}  // namespace

std::string WideToAnsi(WideView text) {
  std::string ansi;
  while (!text.empty()) {
    size_t count = text.size() < kLargestPiece ? text.size() : kLargestPiece;
    if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
    AppendAnsi(text.substr(0, count), ansi);
    text.remove_prefix(count);
  }
  return ansi;
}

}  // namespace orvane
