// Text that reaches a console in pieces: a piece's end may cut a character, whose start is
// held for the next piece, and the pieces must then read as the whole text does.
#include <gtest/gtest.h>

#include <string>

#include "unicode/utf.h"

namespace orvane::host {
namespace {

struct Case {
  const char* what;
  std::string text;
  size_t whole;
};

TEST(WholeCharactersSizeTest, HoldsOnlyTheStartOfACharacterThatTheEndCuts) {
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "abc", 3},
      {"two bytes, whole", "\xD0\xA7", 2},
      {"two bytes, cut after the first", "a\xD0", 1},
      {"three bytes, whole", "\xE2\x84\x96", 3},
      {"three bytes, cut after two", "\xE2\x84", 0},
      {"three bytes, cut after one", "x\xE2", 1},
      {"four bytes, whole", "\xF0\x9F\x98\x80", 4},
      {"four bytes, cut after three", "\xF0\x9F\x98", 0},
      // Bytes that no further piece can make whole go out now, as U+FFFD.
      {"a continuation byte with no start", "a\x80", 2},
      {"a byte that starts nothing", "a\xFF", 2},
      {"four continuation bytes", "\x80\x80\x80\x80", 4},
      {"a broken start, then a cut one", "\xD0\xD0", 1},
      {"a whole character, then a cut one", "\xE2\x84\x96\xD0", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeCharactersSize(c.text), c.whole) << c.what;
}

// What a console gets when the text comes in two pieces cut at `cut`: each piece's whole
// characters, the cut start held and put before the next piece.
std::u16string InTwoPieces(const std::string& text, size_t cut) {
  std::string first = text.substr(0, cut);
  const size_t whole = WholeCharactersSize(first);
  const std::string held = first.substr(whole);
  first.resize(whole);
  return FromUtf8(first) + FromUtf8(held + text.substr(cut));
}

TEST(WholeCharactersSizeTest, TextCutAnywhereReadsAsTheWholeText) {
  const std::string texts[] = {"Чек №1 — 45,00 😀", "a\xD0 \xFF\x80"};
  for (const std::string& text : texts) {
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      EXPECT_EQ(InTwoPieces(text, cut), FromUtf8(text)) << "cut at byte " << cut;
    }
  }
}

}  // namespace
}  // namespace orvane::host
