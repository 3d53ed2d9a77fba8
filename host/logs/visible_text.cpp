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
// The leads of the bidirectional controls: U+200E, U+200F, U+202A..U+202E and U+2066..U+2069
// are E2 80 8E.., E2 80 AA.. and E2 81 A6..; U+061C is D8 9C.
constexpr unsigned char kBidiLead = 0xE2;
constexpr unsigned char kArabicLetterMarkLead = 0xD8;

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
  return (byte < 0x20 && byte != '\t') || byte == kDelete || byte == kC1Lead ||
         byte == kBidiLead || byte == kArabicLetterMarkLead;
}

// The length of the bidirectional control at `at`, or 0: a control that turns the text after
// it around, which would make the tool's own words read backwards.
size_t BidiControlLength(std::string_view utf8, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[at + k]); };
  if (utf8.size() - at < 2) return 0;
  if (byte(0) == kArabicLetterMarkLead) return byte(1) == 0x9C ? 2 : 0;
  if (byte(0) != kBidiLead || utf8.size() - at < 3) return 0;
  const bool marks = byte(1) == 0x80 && (byte(2) == 0x8E || byte(2) == 0x8F);
  const bool embeddings = byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE;
  const bool isolates = byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9;
  return marks || embeddings || isolates ? 3 : 0;
}

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Flags each byte of eight that equals `byte` by its high bit.
uint64_t Equal(uint64_t eight, unsigned char byte) {
  const uint64_t differences = eight ^ (byte * kEachByte);
  return (differences - kEachByte) & ~differences & kHighBits;
}

// Whether none of eight bytes is a control (a tab among them), DEL or the lead of C1 or of a
// bidirectional control: the run they are in goes on. A byte that may be one only falls back
// to looking at each.
bool NoneShownOtherwise(const char* bytes) {
  uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  const uint64_t belowSpace = (eight - 0x20 * kEachByte) & ~eight & kHighBits;
  return (belowSpace | Equal(eight, kDelete) | Equal(eight, kC1Lead) | Equal(eight, kBidiLead) |
          Equal(eight, kArabicLetterMarkLead)) == 0;
}

// Where the run from `at` of bytes shown as they are ends: at a byte that is shown otherwise,
// or that may be.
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
    } else if (const size_t length = BidiControlLength(utf8, i)) {
      out = WriteBytes(kReplacementCharacter, out);
      i += length - 1;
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
