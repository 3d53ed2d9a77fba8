// The conversion of documents to the 8-bit code page. The expected bytes are Windows-1251,
// which the log uses on Linux and which Windows uses when it is the system's ANSI code page
// (the Windows runs set it): the same rows hold on every build.
#include "trace/trace.h"
#include "windows1251.h"

namespace orvane::testing {
namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
    hex += ' ';
  }
  return hex;
}

TEST(WideToAnsi, AsciiIsKeptByteForByte) {
  WideString ascii;
  std::string expected;
  for (char16_t unit = 1; unit < 0x80; ++unit) {
    ascii += unit;
    expected += static_cast<char>(unit);
  }
  EXPECT_EQ(WideToAnsi(ascii), expected);
}

TEST(WideToAnsi, EveryCharacterOfTheUpperHalfGivesItsOwnByte) {
  WideString all;
  std::string expected;
  for (unsigned index = 0; index < 128; ++index) {
    const char16_t character = kWindows1251UpperHalf[index];
    if (character == kUnassigned) continue;
    const std::string byte(1, static_cast<char>(kUpperHalfFirstByte + index));
    EXPECT_EQ(Hex(WideToAnsi(WideView(&character, 1))), Hex(byte))
        << "U+" << std::hex << int(character);
    all += character;
    expected += byte;
  }
  EXPECT_EQ(all.size(), 127u);
  EXPECT_EQ(Hex(WideToAnsi(all)), Hex(expected)) << "the whole half in one text";
}

struct ConversionCase {
  const char* name;
  WideView text;
  std::string bytes;
};

// Characters that Windows-1251 lacks and for which it has no near substitute: each becomes
// one '?', and the text around it is kept.
const ConversionCase kReplacements[] = {
    {"CJK ideograph", u"中", "?"},
    {"between letters", u"Чек中№1", "\xD7\xE5\xEA?\xB9" "1"},
    {"horizontal bar", u"\u2015", "?"},
    {"rouble sign", u"\u20BD", "?"},
    {"replacement character", u"\uFFFD", "?"},
    {"lone high surrogate", u"a\xD800z", "a?z"},
    {"lone low surrogate", u"a\xDC00z", "a?z"},
    {"high surrogate at the end", u"a\xD800", "a?"},
    {"low surrogate before high", u"\xDC00\xD800", "??"},
};

TEST(WideToAnsi, MissingCharactersBecomeOneReplacementEach) {
  for (const ConversionCase& row : kReplacements) {
    EXPECT_EQ(Hex(WideToAnsi(row.text)), Hex(row.bytes)) << row.name;
  }
}

TEST(WideToAnsi, EmptyTextGivesEmptyString) { EXPECT_EQ(WideToAnsi(u""), ""); }

TEST(WideToAnsi, ALongDocumentIsConvertedWhole) {
  WideString text;
  std::string expected;
  for (int line = 0; line < 20000; ++line) {
    text += u"Строка чека №" + WideString(1, char16_t(u'0' + line % 10)) + u"\n";
    expected += Windows1251(u"Строка чека №") + static_cast<char>('0' + line % 10) + "\n";
  }
  EXPECT_EQ(WideToAnsi(text), expected);
}

}  // namespace
}  // namespace orvane::testing
