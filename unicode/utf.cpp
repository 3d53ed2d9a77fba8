/*
 * Converts between UTF-8 and UTF-16 one code point at a time and finds character boundaries in
 * UTF-8. Malformed input never stops a conversion: U+FFFD stands in and reading goes on. The
 * position in a text belongs to the caller, who passes it back for the next step.
 */
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Kept here, where ToUtf8 can have it inline, for each code point of a long text.
void PutUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    // 0x1F600 leaves 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200, give DE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (code >> 10));
    out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One UTF-8 sequence starting at `at`: its code point (U+FFFD if malformed), `at` moved past
// what was used. Overlong forms, surrogates and values past U+10FFFF are malformed.
char32_t DecodeUtf8(std::string_view text, size_t& at) {
  // Read unchecked, so the caller must keep at below the text's size. Taking this byte before any
  // test makes every call advance, so a loop over malformed text still ends.
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    // least is the smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    extra = 1, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(text[at]);
    // The byte that breaks the sequence is not consumed, as it may start the next character: E2 41
    // gives U+FFFD, then "A".
    if ((next & 0xC0) != 0x80) return kReplacement;
    code = (code << 6) | (next & 0x3F);
    ++at;
  }
  if (code < least || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
    return kReplacement;
  }
  return code;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) { PutUtf8(out, code); }

char32_t NextCodePoint(std::string_view text, size_t& at) { return DecodeUtf8(text, at); }

size_t CodePointOffset(std::string_view text, size_t index) {
  for (size_t at = 0; at < text.size(); ++at) {
    // index drops only at bytes that start a character: in C3 A9 21, index 1 passes over A9 and
    // returns offset 2.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && index-- == 0) return at;
  }
  return text.size();
}

size_t WholeCharactersSize(std::string_view text) {
  // Three bytes back is far enough: a four-byte sequence, the longest, is complete if its lead
  // lies further back.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3
                          : (byte & 0xF8) == 0xF0 ? 4 : 1;
    // A text ending in E2 82 has its lead 2 back but needs 3 bytes, so both are left out; with AC
    // after them nothing is.
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    char32_t unit = text[at];
    if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = kReplacement;
    }
    PutUtf8(out, unit);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  // The loop has no step of its own because DecodeUtf8 moves at.
  for (size_t at = 0; at < text.size();) AppendUtf16(out, DecodeUtf8(text, at));
  return out;
}

}  // namespace orvane::host
