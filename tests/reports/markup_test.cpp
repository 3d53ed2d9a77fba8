// Document text inside a report's markup: whatever it holds, it stays character data that
// XML 1.0 and HTML both carry, and reads back as the text the other views show.
#include "host/reports/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::host {
namespace {

TEST(Markup, DocumentTextStaysCharacterData) {
  const struct {
    const char* what;
    std::string text;
    std::string markup;
  } cases[] = {
      {"plain Cyrillic", "Хлеб ржаной 45,00", "Хлеб ржаной 45,00"},
      {"an element", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"an attribute's end", "\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
      {"a single quote and a reference", "it's &amp;", "it&#39;s &amp;amp;"},
      {"the end of a CDATA section", "]]>", "]]&gt;"},
      {"C0 controls, DEL and C1 as the other views show them",
       std::string("a\x01\x1b[2J\x7f\xc2\x85z\n\r", 12), "a␁␛[2J␡\uFFFDz␊␍"},
      {"NUL", std::string("a\0b", 3), "a␀b"},
      {"a tab stays", "a\tb", "a\tb"},
      {"noncharacters XML forbids", "a\uFFFE\uFFFFb\uFFFD", "a\uFFFD\uFFFDb\uFFFD"},
      {"malformed UTF-8", "a\xff\xc3z", "a\uFFFD\uFFFDz"},
      {"an overlong form, a surrogate, past U+10FFFF",
       "\xc0\xbc \xed\xa0\x80 \xf4\x90\x80\x80", "\uFFFD \uFFFD \uFFFD"},
      {"four-byte and three-byte forms stay", "\xf0\x9f\x98\x80 \u20bd", "\xf0\x9f\x98\x80 \u20bd"},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkupText(c.text), c.markup) << c.what;
}

}  // namespace
}  // namespace orvane::host
