// What the echo shows of a document, and Disconnect's release of the echo's console: it
// forgets the output handle, keeps the input handle, and never leaves the console marked as
// the component's own.
#include <gtest/gtest.h>

#include "trace/console_text.h"
#include "trace/trace.h"

namespace orvane::testing {
namespace {

TEST(ReleaseEchoConsole, ForgetsTheOutputHandleAndKeepsTheInputHandle) {
  void* const out = reinterpret_cast<void*>(0x11);
  void* const in = reinterpret_cast<void*>(0x22);
  const struct {
    const char* name;
    ConsoleHandles before;
  } rows[] = {
      {"never echoed", ConsoleHandles{}},
      {"echo on the host's console", ConsoleHandles{out, in, false}},
  };
  for (const auto& row : rows) {
    ConsoleHandles console = row.before;
    ReleaseEchoConsole(console);
    EXPECT_EQ(console.out, nullptr) << row.name;
    EXPECT_EQ(console.in, row.before.in) << row.name;
    EXPECT_FALSE(console.owned) << row.name;
  }
}

// Every control character a terminal could obey, at the edges of each range, next to the
// characters around them that must pass unchanged.
TEST(VisibleOnConsole, ShowsControlCharactersAsSymbolsAndKeepsTheLineLayout) {
  const struct {
    const char* name;
    WideView document;
    WideView shown;
  } rows[] = {
      {"screen-clearing escape sequence", u"\x1b[2J\x1b[31mred", u"\u241b[2J\u241b[31mred"},
      {"C0 edges and bell", u"\x01\x07\x08\x1f", u"\u2401\u2407\u2408\u241f"},
      {"line feed, carriage return and tab kept", u"a\nb\r\nc\td", u"a\nb\r\nc\td"},
      {"space, tilde and DEL", u" ~\x7f", u" ~\u2421"},
      {"C1 edges, CSI between them", u"\x80\x9b\x9f", u"\ufffd\ufffd\ufffd"},
      {"beyond C1 untouched", u"\xa0\u0401\u20ac\U0001F600", u"\xa0\u0401\u20ac\U0001F600"},
      {"empty", u"", u""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(VisibleOnConsole(row.document), WideString(row.shown)) << row.name;
  }
}

}  // namespace
}  // namespace orvane::testing
