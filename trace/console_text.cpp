/*
 * Makes a document displayable one UTF-16 unit at a time, working on a copy so the caller's text
 * stays as it was.
 */
#include "trace/console_text.h"

namespace orvane {

namespace {

constexpr char16_t kDelete = 0x7F;
constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kFirstC1 = 0x80;
constexpr char16_t kLastC1 = 0x9F;
constexpr char16_t kReplacementCharacter = 0xFFFD;

char16_t Visible(char16_t unit) {
  if (unit < 0x20) {
    const bool layout = unit == u'\n' || unit == u'\r' || unit == u'\t';
    // Escape, 0x1B, becomes 0x2400 + 0x1B = 0x241B.
    return layout ? unit : static_cast<char16_t>(kControlPictures + unit);
  }
  if (unit == kDelete) return kDeletePicture;
  if (unit >= kFirstC1 && unit <= kLastC1) return kReplacementCharacter;
  return unit;
}

}  // namespace

WideString VisibleOnConsole(WideView document) {
  WideString shown(document);
  // One unit replaces one, so the length holds; surrogate halves lie above 0x9F and pass
  // unchanged.
  for (char16_t& unit : shown) unit = Visible(unit);
  return shown;
}

}  // namespace orvane
