/*
 * Settles which encoding a document's bytes are in and replaces them with UTF-8. A UTF-16
 * byte-order mark decides first, then the encoding the declaration names, and UTF-8 is the
 * fallback. The helpers report success as an empty string and failure as the reason. Decoded text
 * goes to a separate string, swapped into the caller's only once everything has passed, so a
 * failure leaves the input untouched. Offsets are carried through so that messages count from the
 * start of the file, mark included.
 */
#include "host/logs/xml_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "host/logs/windows1251.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kWindows1251 = "windows-1251";
constexpr std::string_view kUtf16 = "UTF-16";

bool SameName(std::string_view a, std::string_view b) {
  // Setting bit 0x20 folds ASCII case: 'U' (0x55) becomes 'u' (0x75), while digits and the hyphen
  // already have the bit. The sizes are compared first because std::equal reads as many characters
  // of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

std::string ByteAt(size_t offset, unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
  return "byte " + std::to_string(offset) + " (" + hex + ")";
}

// The encoding the declaration at the start of `text` names and its offset there; empty when
// it names none (or is not one: the reader then says what is wrong with it).
std::string_view DeclaredEncoding(std::string_view text, size_t& at) {
  constexpr std::string_view kOpening = "<?xml";
  constexpr std::string_view kName = "encoding";
  if (text.substr(0, kOpening.size()) != kOpening) return {};
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t next = declaration.find(kName);
  if (next == std::string_view::npos) return {};
  next = declaration.find_first_not_of(" \t\r\n", next + kName.size());
  if (next == std::string_view::npos || declaration[next] != '=') return {};
  next = declaration.find_first_not_of(" \t\r\n", next + 1);
  if (next == std::string_view::npos || (declaration[next] != '"' && declaration[next] != '\'')) {
    return {};
  }
  // The name ends at the same kind of quote that opened it. In <?xml version="1.0"
  // encoding="UTF-8"?> the opening quote is at 29, so `at` becomes 30.
  const size_t end = declaration.find(declaration[next], next + 1);
  if (end == std::string_view::npos) return {};
  at = next + 1;
  return declaration.substr(at, end - at);
}

// UTF-8 as it stands: where the first byte that is not valid stands, if any.
std::string CheckUtf8(std::string_view text, size_t offset) {
  for (size_t at = 0; at < text.size();) {
    // runs of ASCII eight bytes at a time
    while (text.size() - at >= 8 && std::all_of(text.begin() + at, text.begin() + at + 8,
                                                 [](char c) { return c >= 0; })) {
      at += 8;
    }
    // The run of ASCII may have ended exactly at the end of the text, and Utf8CodePointAt reads
    // text[at] without checking.
    if (at == text.size()) break;
    size_t length = 0;
    if (!Utf8CodePointAt(text, at, length)) {
      return ByteAt(offset + at, static_cast<unsigned char>(text[at])) + " is not valid in " +
             std::string(kUtf8);
    }
    at += length;
  }
  return {};
}

std::string DecodeWindows1251Text(std::string_view text, size_t offset, std::string& utf8) {
  constexpr char kUndefined = '\x98';  // the one byte the code page leaves without a character
  // Looked for before decoding, since the table would turn this byte into U+FFFD and the damage
  // would pass unreported.
  const size_t undefined = text.find(kUndefined);
  if (undefined != std::string_view::npos) {
    return ByteAt(offset + undefined, static_cast<unsigned char>(kUndefined)) +
           " is not a character of " + std::string(kWindows1251);
  }
  AppendWindows1251(text, Decoding::kText, utf8);
  return {};
}

std::string DecodeUtf16(std::string_view text, bool bigEndian, size_t offset,
                        std::string& utf8) {
  const auto unitAt = [&](size_t at) {
    const auto first = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    // The bytes 10 04 give 0x0410 in little-endian order and 0x1004 in big-endian.
    return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  const auto invalid = [&](size_t at, const char* what) {
    return "byte " + std::to_string(offset + at) + " " + what + " in " + std::string(kUtf16);
  };
  // A first estimate, not a bound: ASCII takes half of it, but a unit from 0x800 up grows from two
  // bytes to three.
  utf8.reserve(text.size());
  for (size_t at = 0; at < text.size(); at += 2) {
    if (text.size() - at < 2) return invalid(at, "ends the file inside a character");
    char32_t code = unitAt(at);
    if (code >= 0xDC00 && code <= 0xDFFF) return invalid(at, "starts a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      // A pair cut off by the end of the text gets 0 here, which is no low surrogate, so it is
      // reported like an unpaired one.
      const char16_t low = text.size() - at >= 4 ? unitAt(at + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) return invalid(at, "starts a lone high surrogate");
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below and the
      // loop's own then pass all four bytes.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    AppendUtf8(utf8, code);
  }
  return {};
}

// "its declaration names the encoding NAME (at byte N)", the name cut when long.
std::string Declared(std::string_view name, size_t at) {
  constexpr size_t kLongestShown = 64;
  const std::string shown = name.size() <= kLongestShown
                                ? std::string(name)
                                : std::string(name.substr(0, kLongestShown)) + "...";
  return "its declaration names the encoding " + shown + " (at byte " + std::to_string(at) + ")";
}

std::string DecodeUtf16File(std::string& bytes, bool bigEndian) {
  constexpr size_t kMark = 2;
  std::string utf8;
  std::string problem = DecodeUtf16(std::string_view(bytes).substr(kMark), bigEndian, kMark, utf8);
  if (!problem.empty()) return problem;
  size_t at = 0;
  // The declaration can be searched only after decoding, so its offset counts UTF-8 bytes: a name
  // at 30 stands at byte 2 + 2 * 30 = 62 of the file.
  const std::string_view declared = DeclaredEncoding(utf8, at);
  if (!declared.empty() && !SameName(declared, kUtf16)) {
    // each character of the declaration takes two bytes
    return Declared(declared, kMark + 2 * at) + ", but its byte-order mark is that of " +
           std::string(kUtf16);
  }
  bytes.swap(utf8);
  return {};
}

}  // namespace

// `at` must be inside the text. `length` is written even when there is no code point, so it counts
// only with a result.
std::optional<char32_t> Utf8CodePointAt(std::string_view text, size_t at, size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() - at < length) return std::nullopt;
  if (length == 1) return lead;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2 82
  // AC starts with 2, then becomes 0x82 and 0x20AC.
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (byte & 0x3F);
  }
  // The least code point that needs each length, indexed by length. C0 AF decodes to 0x2F, below
  // 0x80, and is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return code;
}

std::string DecodeXmlFile(std::string& bytes) {
  const std::string_view view = bytes;
  if (view.substr(0, 2) == kUtf16LittleMark) return DecodeUtf16File(bytes, false);
  if (view.substr(0, 2) == kUtf16BigMark) return DecodeUtf16File(bytes, true);
  const bool utf8Mark = view.substr(0, kUtf8Mark.size()) == kUtf8Mark;
  const size_t start = utf8Mark ? kUtf8Mark.size() : 0;
  const std::string_view text = view.substr(start);
  size_t at = 0;
  const std::string_view declared = DeclaredEncoding(text, at);
  // From here the offset counts from the start of the file, as the messages need.
  at += start;
  if (!declared.empty() && SameName(declared, kWindows1251)) {
    if (utf8Mark) {
      return Declared(declared, at) + ", but it starts with the byte-order mark of " +
             std::string(kUtf8);
    }
    std::string utf8;
    std::string problem = DecodeWindows1251Text(text, 0, utf8);
    if (problem.empty()) bytes.swap(utf8);
    return problem;
  }
  // Without the mark the declaration was readable as single bytes, which UTF-16 text would not be.
  if (!declared.empty() && SameName(declared, kUtf16)) {
    return Declared(declared, at) + ", but it has no byte-order mark of " + std::string(kUtf16);
  }
  if (!declared.empty() && !SameName(declared, kUtf8)) {
    return Declared(declared, at) + ", which is not read: only " + std::string(kUtf8) + ", " +
           std::string(kWindows1251) + " and " + std::string(kUtf16) +
           " (with its byte-order mark) are";
  }
  std::string problem = CheckUtf8(text, start);
  // Erasing the mark shifts the bytes under `view`, `text` and `declared`, so none of them may be
  // used after this.
  if (problem.empty()) bytes.erase(0, start);
  return problem;
}

}  // namespace orvane::host
