#include "host/logs/visible_text.h"

#include <cstdint>
#include <cstring>

namespace orvane::host {
namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080..U+009F are C2 80..C2 9F in UTF-8
constexpr unsigned char kLastC1Trail = 0x9F;
constexpr char32_t kControlPictures = 0x2400;
constexpr char kDeletePicture[] = "\u2421";
constexpr char kReplacementCharacter[] = "\uFFFD";

// U+2400..U+241F: E2 90 80..E2 90 9F.
char* WritePicture(unsigned char control, char* out) {
  const char32_t picture = kControlPictures + control;
  out[0] = static_cast<char>(0xE0 | (picture >> 12));
  out[1] = static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (picture & 0x3F));
  return out + 3;
}

char* WriteBytes(std::string_view bytes, char* out) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

bool MayBeShownOtherwise(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\t') || byte == kDelete || byte == kC1Lead;
}

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Flags each byte of eight that equals `byte` by its high bit.
uint64_t Equal(uint64_t eight, unsigned char byte) {
  const uint64_t differences = eight ^ (byte * kEachByte);
  return (differences - kEachByte) & ~differences & kHighBits;
}

// Whether none of eight bytes is a control (a tab among them), DEL or the lead of C1: the
// run they are in goes on. A byte that may be one only falls back to looking at each.
bool NoneShownOtherwise(const char* bytes) {
  uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  const uint64_t belowSpace = (eight - 0x20 * kEachByte) & ~eight & kHighBits;
  return (belowSpace | Equal(eight, kDelete) | Equal(eight, kC1Lead)) == 0;
}

// Where the run from `at` of bytes shown as they are ends.
size_t RunEnd(std::string_view utf8, size_t at) {
  while (utf8.size() - at >= 8 && NoneShownOtherwise(utf8.data() + at)) at += 8;
  while (at < utf8.size() && !MayBeShownOtherwise(utf8[at])) ++at;
  return at;
}

}  // namespace

char* WriteVisibleText(std::string_view utf8, char* out) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Most text holds no control: it is copied in runs.
    const size_t end = RunEnd(utf8, i);
    out = WriteBytes(utf8.substr(i, end - i), out);
    if (end == utf8.size()) break;
    i = end;
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 && byte != '\t') {
      out = WritePicture(byte, out);
    } else if (byte == kDelete) {
      out = WriteBytes(kDeletePicture, out);
    } else if (byte == kC1Lead && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) <= kLastC1Trail) {
      out = WriteBytes(kReplacementCharacter, out);
      ++i;
    } else {
      *out++ = utf8[i];
    }
  }
  return out;
}

bool ShowsAsWritten(std::string_view utf8) { return RunEnd(utf8, 0) == utf8.size(); }

std::string VisibleText(std::string_view utf8) {
  std::string shown(kMostShownPerByte * utf8.size(), '\0');
  shown.resize(static_cast<size_t>(WriteVisibleText(utf8, shown.data()) - shown.data()));
  return shown;
}

}  // namespace orvane::host
