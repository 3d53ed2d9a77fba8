#include "host/reports/markup.h"

#include "host/logs/visible_text.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// U+FFFE and U+FFFF in UTF-8: EF BF BE and EF BF BF.
constexpr std::string_view kNoncharacterLead = "\xEF\xBF";
constexpr char kReplacementCharacter[] = "\uFFFD";

const char* ReferenceFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

}  // namespace

std::string MarkupText(std::string_view utf8) {
  const std::string shown = VisibleText(ToUtf8(FromUtf8(utf8)));
  std::string markup;
  markup.reserve(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    if (const char* reference = ReferenceFor(shown[i])) {
      markup += reference;
    } else if (shown.compare(i, kNoncharacterLead.size(), kNoncharacterLead) == 0 &&
               i + 2 < shown.size() && (shown[i + 2] == '\xBE' || shown[i + 2] == '\xBF')) {
      markup += kReplacementCharacter;
      i += 2;
    } else {
      markup += shown[i];
    }
  }
  return markup;
}

}  // namespace orvane::host
