#include "host/receipts/text_columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "unicode/utf.h"

namespace orvane::host {
namespace {

struct Range {
  char32_t first, last;
};

// Marks that combine with the character before them, and characters of no width: the marks
// of the scripts a receipt may hold, joiners, variation selectors, the byte-order mark.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0900, 0x0902},   {0x093C, 0x093C},
    {0x0941, 0x0948},   {0x094D, 0x094D},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E},   {0x1160, 0x11FF},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x20D0, 0x20FF},
    {0x302A, 0x302D},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},   {0x1F3FB, 0x1F3FF}, {0xE0001, 0xE007F}, {0xE0100, 0xE01EF},
};

// East Asian wide and full-width characters and the emoji a terminal shows two columns wide.
constexpr Range kDoubleWidth[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x3029},
    {0x302E, 0x303E},   {0x3041, 0x3098},   {0x309B, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F3FA}, {0x1F400, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF},
    {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <size_t kRanges>
bool In(const Range (&ranges)[kRanges], char32_t code) {
  const Range* range = std::upper_bound(std::begin(ranges), std::end(ranges), code,
                                        [](char32_t c, const Range& r) { return c < r.first; });
  return range != std::begin(ranges) && code <= (range - 1)->last;
}

size_t CharacterColumns(char32_t code) {
  if (In(kZeroWidth, code)) return 0;
  return In(kDoubleWidth, code) ? 2 : 1;
}

// The characters of two bytes in UTF-8, U+0080..U+07FF, Cyrillic among them, are none of
// them wide: one bit each tells a mark of no width from a character of one column.
constexpr char32_t kTwoByteEnd = 0x800;

struct TwoByteMarks {
  uint64_t words[kTwoByteEnd / 64] = {};

  constexpr TwoByteMarks() {
    for (const Range& range : kZeroWidth) {
      for (char32_t code = range.first; code <= range.last && code < kTwoByteEnd; ++code) {
        words[code / 64] |= uint64_t{1} << (code % 64);
      }
    }
  }
  // Whether the character of the lead and trail bytes given is a mark: the lead's five bits
  // pick the word, the trail's six the bit.
  constexpr bool Has(unsigned char lead, unsigned char trail) const {
    return (words[lead & 0x1F] >> (trail & 0x3F)) & 1;
  }
};

constexpr TwoByteMarks kTwoByteMarks;

bool IsTrail(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// D0 and D1 lead U+0400..U+047F, the Cyrillic letters, none of them a mark: most of the
// non-ASCII text of a receipt, counted without a look at the table.
bool IsCyrillicLead(unsigned char lead) { return lead == 0xD0 || lead == 0xD1; }

// A character: its columns and where the next one starts.
struct Character {
  size_t columns;
  size_t end;
};

// The character at `at`. ASCII and the characters of two bytes, most of a receipt's text, are
// told without a search of the tables.
Character CharacterAt(std::string_view utf8, size_t at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  if (lead < 0x80) return {1, at + 1};
  if (lead >= 0xC2 && lead < 0xE0 && at + 1 < utf8.size()) {
    const auto trail = static_cast<unsigned char>(utf8[at + 1]);
    if (IsTrail(utf8[at + 1])) return {kTwoByteMarks.Has(lead, trail) ? 0u : 1u, at + 2};
  }
  const char32_t code = NextCodePoint(utf8, at);
  return {CharacterColumns(code), at};
}

// The columns of the eight bytes at `bytes` when they are ASCII (eight) or four Cyrillic
// letters, each a lead D0 or D1 and its trail (four); 0 for any other bytes.
size_t EightBytesColumns(const char* bytes) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  // Little-endian: the lead is the lower byte of each pair.
  constexpr uint64_t kPairMask = 0xC0FEC0FEC0FEC0FE;
  constexpr uint64_t kLetterPairs = 0x80D080D080D080D0;
  uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  if ((eight & kHighBits) == 0) return 8;
  return (eight & kPairMask) == kLetterPairs ? 4 : 0;
}

}  // namespace

size_t TextColumns(std::string_view utf8) {
  const char* const text = utf8.data();
  const size_t size = utf8.size();
  size_t columns = 0;
  for (size_t at = 0; at < size;) {
    if (size - at >= 8) {
      if (const size_t eight = EightBytesColumns(text + at)) {
        columns += eight;
        at += 8;
        continue;
      }
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++columns;
      ++at;
    } else if (IsCyrillicLead(lead) && at + 1 < size && IsTrail(text[at + 1])) {
      ++columns;
      at += 2;
    } else {
      const Character character = CharacterAt(utf8, at);
      columns += character.columns;
      at = character.end;
    }
  }
  return columns;
}

// ASCII and the Cyrillic letters are told from the first byte.
bool StartsWithAColumn(std::string_view utf8) {
  if (utf8.empty()) return false;
  const auto lead = static_cast<unsigned char>(utf8.front());
  return lead < 0x80 || IsCyrillicLead(lead) || ColumnsOffset(utf8, 0) == 0;
}

size_t ColumnsOffset(std::string_view utf8, size_t columns) {
  size_t used = 0;
  for (size_t at = 0; at < utf8.size();) {
    const Character character = CharacterAt(utf8, at);
    used += character.columns;
    if (used > columns) return at;
    at = character.end;
  }
  return utf8.size();
}

}  // namespace orvane::host
