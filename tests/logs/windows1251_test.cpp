// The log's code page decoded by its table: every byte as its character, or shown as the
// console echo shows it, and runs of ASCII, copied eight bytes at a time, decoded as each of
// their bytes would be on its own.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/logs/visible_text.h"
#include "host/logs/windows1251.h"
#include "tests/support/windows1251.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// A byte's character from the code page written out in full.
char32_t CharacterOf(unsigned char byte) {
  if (byte < orvane::testing::kUpperHalfFirstByte) return byte;
  const char16_t character =
      orvane::testing::kWindows1251UpperHalf[byte - orvane::testing::kUpperHalfFirstByte];
  return character == orvane::testing::kUnassigned ? U'\uFFFD' : character;
}

std::string Utf8(char32_t character) {
  std::string text;
  AppendUtf8(text, character);
  return text;
}

std::string Decoded(std::string_view bytes, Decoding decoding) {
  std::string text = "kept ";
  AppendWindows1251(bytes, decoding, text);
  EXPECT_EQ(text.substr(0, 5), "kept ");
  return text.substr(5);
}

// Shown, a byte is the text the console echo makes of its character.
TEST(Windows1251Test, EachByteIsItsCharacterOrShownAsTheEchoShowsIt) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const std::string text = Utf8(CharacterOf(static_cast<unsigned char>(byte)));
    EXPECT_EQ(Decoded(one, Decoding::kText), text) << "byte " << byte;
    EXPECT_EQ(Decoded(one, Decoding::kShown), VisibleText(text)) << "byte " << byte;
  }
}

// Each byte that may not be copied as it stands (and those on the edges of the ranges that
// may), at every place in a run longer than the eight bytes looked at together.
TEST(Windows1251Test, AByteAnywhereInARunOfAsciiIsDecodedAsOnItsOwn) {
  const std::string run = " Total 45.00 rub, paid in cash ~";
  for (const unsigned char odd :
       {0x00, 0x09, 0x0A, 0x0D, 0x1B, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0x98, 0xC0, 0xFF}) {
    const std::string one(1, static_cast<char>(odd));
    for (const Decoding decoding : {Decoding::kText, Decoding::kShown}) {
      for (size_t at = 0; at <= run.size(); ++at) {
        const std::string bytes = run.substr(0, at) + one + run.substr(at);
        EXPECT_EQ(Decoded(bytes, decoding),
                  run.substr(0, at) + Decoded(one, decoding) + run.substr(at))
            << "byte " << int(odd) << " at " << at;
      }
    }
  }
}

// The room a document is decoded into: never short of its text, and for Cyrillic letters two
// bytes each, not three, whether a byte stands in a run of eight or among the last few.
TEST(Windows1251Test, TheMostUtf8BytesHoldTheTextAndNoMoreThanLettersNeed) {
  std::string every;
  for (unsigned byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  for (const std::string& bytes : {every, every.substr(0xC0), every.substr(0x80, 0x41),
                                   std::string(17, '\xC0'), std::string(9, '\x98') + "ab"}) {
    EXPECT_GE(MostUtf8Bytes(bytes), Decoded(bytes, Decoding::kText).size());
  }
  const std::string letters = every.substr(0xC0);
  EXPECT_EQ(MostUtf8Bytes(letters), 2 * letters.size());
  EXPECT_EQ(MostUtf8Bytes(letters + "x\x80"), 2 * letters.size() + 4);
}

}  // namespace
}  // namespace orvane::host
