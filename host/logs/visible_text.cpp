#include "host/logs/visible_text.h"

namespace orvane::host {
namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080..U+009F are C2 80..C2 9F in UTF-8
constexpr unsigned char kLastC1Trail = 0x9F;
constexpr char32_t kControlPictures = 0x2400;
constexpr char kDeletePicture[] = "\u2421";
constexpr char kReplacementCharacter[] = "\uFFFD";

// U+2400..U+241F: E2 90 80..E2 90 9F.
void AppendPicture(unsigned char control, std::string& shown) {
  const char32_t picture = kControlPictures + control;
  shown += static_cast<char>(0xE0 | (picture >> 12));
  shown += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
  shown += static_cast<char>(0x80 | (picture & 0x3F));
}

bool MayBeShownOtherwise(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\t') || byte == kDelete || byte == kC1Lead;
}

}  // namespace

std::string VisibleText(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Most text holds no control: it is copied in runs.
    size_t end = i;
    while (end < utf8.size() && !MayBeShownOtherwise(utf8[end])) ++end;
    shown.append(utf8, i, end - i);
    if (end == utf8.size()) break;
    i = end;
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 && byte != '\t') {
      AppendPicture(byte, shown);
    } else if (byte == kDelete) {
      shown += kDeletePicture;
    } else if (byte == kC1Lead && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) <= kLastC1Trail) {
      shown += kReplacementCharacter;
      ++i;
    } else {
      shown += utf8[i];
    }
  }
  return shown;
}

}  // namespace orvane::host
