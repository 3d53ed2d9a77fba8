// Long documents are converted a block of letters at a time, and character by character
// wherever a block holds anything else. Wherever in a long text a character stands, and
// whichever block boundary it touches, its bytes and those around it must be the same.
#include "trace/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "trace/platform.h"

namespace orvane::testing {
namespace {

// Filler of Russian and Latin letters, digits and a line feed: one byte per unit.
constexpr WideView kFillerText = u"Чек 1;\nabcЯя";
constexpr std::string_view kFillerBytes = "\xD7\xE5\xEA 1;\nabc\xDF\xFF";
static_assert(kFillerText.size() == kFillerBytes.size());

struct Inserted {
  const char* name;
  WideView text;
  std::string_view bytes;
};

// Each side of the two ranges the blocks convert by arithmetic, and characters outside them.
const Inserted kInserted[] = {
    {"line feed", u"\n", "\n"},
    {"last ASCII character", u"\x7F", "\x7F"},
    {"U+0080, which the code page lacks", u"\u0080", "?"},
    {"Џ, just below А", u"\u040F", "\x8F"},
    {"А, the first letter", u"\u0410", "\xC0"},
    {"я, the last letter", u"\u044F", "\xFF"},
    {"ѐ, just above я", u"\u0450", "?"},
    {"numero sign", u"№", "\xB9"},
    {"CJK ideograph", u"中", "?"},
    {"surrogate pair", u"\U0001F600", "?"},
    {"lone high surrogate", u"\xD800", "?"},
    // Signs are looked up in place until a unit that needs more: each such unit after a
    // sign, and a sign after it, in one block.
    {"signs side by side", u"«№»—", "\xAB\xB9\xBB\x97"},
    {"a sign, then a line feed", u"№\n", "\xB9\n"},
    {"a line feed, then a sign", u"\n«", "\n\xAB"},
    {"a sign, then a surrogate pair, then a sign", u"»\U0001F600—", "\xBB?\x97"},
    {"a sign, then a character without a byte", u"™中€", "\x99?\x88"},
    {"a sign, then a control", u"—\x01", "\x97\x01"},
};

std::u16string Filler(size_t units) {
  std::u16string text;
  while (text.size() < units) text += kFillerText;
  text.resize(units);
  return text;
}

std::string FillerBytes(size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += kFillerBytes;
  text.resize(bytes);
  return text;
}

// length units of filler with row's character put in at offset, and the bytes they convert to.
struct FilledText {
  std::u16string text;
  std::string bytes;
};

FilledText WithInserted(const Inserted& row, size_t length, size_t offset) {
  const std::u16string filler = Filler(length);
  const std::string fillerBytes = FillerBytes(length);
  return {filler.substr(0, offset) + std::u16string(row.text) + filler.substr(offset),
          fillerBytes.substr(0, offset) + std::string(row.bytes) + fillerBytes.substr(offset)};
}

TEST(WideToAnsiInBlocks, ACharacterAnywhereInALongTextKeepsItsBytesAndItsNeighbours) {
  constexpr size_t kLength = 3 * 64 + 7;  // several blocks and a tail shorter than one
  for (const Inserted& row : kInserted) {
    for (size_t offset = 0; offset <= kLength; ++offset) {
      const FilledText filled = WithInserted(row, kLength, offset);
      ASSERT_EQ(WideToAnsi(filled.text), filled.bytes) << row.name << " at unit " << offset;
    }
  }
}

std::string WithCrLf(std::string_view bytes) {
  std::string stored;
  for (const char byte : bytes) {
    if (byte == '\n') stored += '\r';
    stored += byte;
  }
  return stored;
}

// A record's document is a host string read up to its terminator, in blocks from aligned
// boundaries on: wherever the string starts, wherever a character or the terminator stands,
// its bytes are the same, and nothing past the host's block (exactly the string's size, so
// the address checker sees a read past it) is used.
TEST(WideToAnsiInBlocks, AHostStringAnywhereInMemoryGivesTheSameRecordBytes) {
  constexpr size_t kLength = 2 * 32 + 5;
  for (const Inserted& row : kInserted) {
    for (size_t offset = 0; offset <= kLength; ++offset) {
      const FilledText filled = WithInserted(row, kLength, offset);
      const std::u16string& text = filled.text;
      const std::string expected = WithCrLf(filled.bytes);
      for (size_t start = 0; start < 32; ++start) {
        const auto block = std::make_unique<char16_t[]>(start + text.size() + 1);
        std::copy(text.begin(), text.end(), block.get() + start);
        RecordBuffer record;
        ASSERT_TRUE(AppendDocument(block.get() + start, record));
        ASSERT_EQ(record.bytes(), expected)
            << row.name << " at unit " << offset << ", string at unit " << start;
      }
    }
  }
}

TEST(WideToAnsiInBlocks, ALongTextOfLettersOnlyIsConvertedWhole) {
  for (const size_t length : {63u, 64u, 65u, 128u, 1000u}) {
    EXPECT_EQ(WideToAnsi(Filler(length)), FillerBytes(length)) << length << " units";
  }
}

}  // namespace
}  // namespace orvane::testing
