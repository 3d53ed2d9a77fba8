// Linux's own choices where Windows would substitute: Windows turns some characters into a
// near letter ("é" into "e") and a character beyond the 16-bit range into two '?'. The
// built-in table has no near letters, and one character stays one '?'.
#include "trace/trace.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

TEST(WideToAnsiOnLinux, CharactersWithoutAByteBecomeOneQuestionMark) {
  const struct {
    const char* name;
    WideView text;
    std::string bytes;
  } rows[] = {
      {"Latin letter with accent", u"é", "?"},
      {"Latin capital A with macron", u"\u0100", "?"},
      {"C1 control U+0098", u"\u0098", "?"},
      {"surrogate pair", u"\U0001F600", "?"},
      {"surrogate pair between letters", u"a\U0001F600b", "a?b"},
      {"two pairs", u"\U0001F600\U00010000", "??"},
  };
  for (const auto& row : rows) EXPECT_EQ(WideToAnsi(row.text), row.bytes) << row.name;
}

}  // namespace
}  // namespace orvane::testing
