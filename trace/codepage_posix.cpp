// The 8-bit code page on Linux: the system has no ANSI code page, so the log uses
// Windows-1251, the code page of the trace headers.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "trace/trace.h"

namespace orvane {

namespace {

constexpr char kMissingCharacter = '?';

// Bytes 0x80 to 0xBF; 0x98 is unassigned. Bytes 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};
constexpr unsigned char kUpperHalfFirstByte = 0x80;
constexpr char16_t kFirstAlphabetLetter = 0x0410;  // А
constexpr char16_t kLastAlphabetLetter = 0x044F;   // я
constexpr unsigned char kFirstAlphabetByte = 0xC0;
constexpr char16_t kAlphabetToByte = kFirstAlphabetLetter - kFirstAlphabetByte;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsAlphabetLetter(char16_t unit) {
  return unit >= kFirstAlphabetLetter && unit <= kLastAlphabetLetter;
}

char ToWindows1251(char16_t unit) {
  if (unit < 0x80) return static_cast<char>(unit);
  if (IsAlphabetLetter(unit)) return static_cast<char>(unit - kAlphabetToByte);
  for (unsigned index = 0; index < sizeof kUpperHalf / sizeof kUpperHalf[0]; ++index) {
    if (kUpperHalf[index] == unit) return static_cast<char>(kUpperHalfFirstByte + index);
  }
  return kMissingCharacter;
}

// Documents are mostly ASCII and Russian letters, which map to bytes by arithmetic alone.
// A block of them is converted without a branch per unit, in a loop the compiler
// vectorises; a block holding anything else goes character by character.
constexpr size_t kBlockUnits = 64;

// Converts a block of ASCII characters and alphabet letters; false, with bytes untouched,
// when the block holds any other unit. The tests are all-ones masks as wide as the units:
// GCC vectorises such a reduction (not a boolean one) and selects with the mask directly.
bool ConvertLetterBlock(const char16_t* units, char* bytes) {
  char converted[kBlockUnits];
  uint16_t others = 0;
  for (size_t k = 0; k < kBlockUnits; ++k) {
    const char16_t unit = units[k];
    const uint16_t ascii = unit < 0x80 ? 0xFFFF : 0;
    const uint16_t letter = IsAlphabetLetter(unit) ? 0xFFFF : 0;
    others |= static_cast<uint16_t>(~(ascii | letter));
    converted[k] = static_cast<char>(unit - (kAlphabetToByte & ~ascii));
  }
  if (others != 0) return false;
  std::memcpy(bytes, converted, kBlockUnits);
  return true;
}

}  // namespace

std::string WideToAnsi(WideView text) {
  std::string ansi(text.size(), '\0');  // one byte per character, a pair of units is one
  size_t written = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= kBlockUnits && ConvertLetterBlock(&text[i], &ansi[written])) {
      i += kBlockUnits;
      written += kBlockUnits;
      continue;
    }
    for (const size_t blockEnd = std::min(i + kBlockUnits, text.size()); i < blockEnd; ++i) {
      // A character beyond the 16-bit range is one character: one replacement for the pair.
      if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
      ansi[written++] = ToWindows1251(text[i]);
    }
  }
  ansi.resize(written);
  return ansi;
}

}  // namespace orvane
