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

// Whether the text is well-formed UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF), as nearly all text the reports are given is: it needs no conversion then.
bool WellFormedUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto trail = static_cast<unsigned char>(text[i + k]);
      if ((trail & 0xC0) != 0x80) return false;
      code = (code << 6) | (trail & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string MarkupText(std::string_view utf8) {
  const std::string shown =
      WellFormedUtf8(utf8) ? VisibleText(utf8) : VisibleText(ToUtf8(FromUtf8(utf8)));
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
