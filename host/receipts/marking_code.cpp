#include "host/receipts/marking_code.h"

#include <algorithm>

#include "host/logs/visible_text.h"
#include "host/receipts/decimal.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr size_t kGtinDigits = 14;
constexpr size_t kTobaccoPackCharacters = 29;
constexpr size_t kMostSerialCharacters = 20;
constexpr std::string_view kGtinIdentifier = "01";
constexpr std::string_view kSerialIdentifier = "21";

// The six bits of a character of the standard alphabet, or -1.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The character that starts at `at`, as a finding may show it.
std::string CharacterAt(std::string_view text, size_t at) {
  if (text[at] == ' ') return "a space";
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return "\"" + VisibleText(text.substr(at, end - at)) + "\"";
}

// The bytes of standard Base64, its padding given or left out; empty and `problem` set when
// the text is none.
std::string DecodeBase64(std::string_view text, std::string& problem) {
  const size_t padding = text.size() - text.find_last_not_of('=') - 1;
  const std::string_view data = text.substr(0, text.size() - std::min(padding, text.size()));
  if (data.empty()) {
    problem = "it is empty";
    return {};
  }
  std::string bytes;
  bytes.reserve(data.size() * 3 / 4);
  unsigned bits = 0;
  int held = 0;
  for (size_t at = 0; at < data.size(); ++at) {
    const int sextet = SextetOf(data[at]);
    if (sextet < 0) {
      problem = "it holds " + CharacterAt(data, at) + " at character " +
                std::to_string(CodePointCount(data.substr(0, at)) + 1) +
                ", which Base64 does not use";
      return {};
    }
    bits = (bits << 6) | static_cast<unsigned>(sextet);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  const bool lengthFits =
      data.size() % 4 != 1 && padding <= 2 && (padding == 0 || (data.size() + padding) % 4 == 0);
  if (!lengthFits) {
    problem = "its length, " + std::to_string(text.size()) + " characters, is not one Base64 has";
    return {};
  }
  return bytes;
}

// The characters a serial is made of: printable ASCII.
bool IsSerialCharacter(char c) { return c > ' ' && c < '\x7F'; }

// 01, the GTIN and 21, then the serial up to a GS or the end; after a GS, fields that each
// start with their identifier's digits.
bool ReadIdentified(MarkReading& mark) {
  const std::string& code = mark.code;
  const size_t serialAt = kGtinIdentifier.size() + kGtinDigits + kSerialIdentifier.size();
  if (code.compare(0, kGtinIdentifier.size(), kGtinIdentifier) != 0) return false;
  const std::string_view gtin = std::string_view(code).substr(kGtinIdentifier.size(), kGtinDigits);
  if (gtin.size() < kGtinDigits || !AllDigits(gtin)) return false;
  mark.gtin = gtin;
  if (code.compare(serialAt - kSerialIdentifier.size(), kSerialIdentifier.size(),
                   kSerialIdentifier) != 0) {
    return false;
  }
  const size_t serialEnd = std::min(code.find(kGroupSeparator, serialAt), code.size());
  mark.serial = code.substr(serialAt, serialEnd - serialAt);
  if (mark.serial.empty() || mark.serial.size() > kMostSerialCharacters ||
      !std::all_of(mark.serial.begin(), mark.serial.end(), IsSerialCharacter)) {
    return false;
  }
  for (size_t at = serialEnd; at < code.size();) {
    const size_t end = std::min(code.find(kGroupSeparator, at + 1), code.size());
    const std::string_view field = std::string_view(code).substr(at + 1, end - at - 1);
    if (field.size() < 3 || !AllDigits(field.substr(0, 2))) return false;
    at = end;
  }
  return true;
}

// A tobacco pack's code of 29 characters: the GTIN without its identifier, and the serial.
bool ReadTobaccoPack(MarkReading& mark) {
  constexpr size_t kSerialCharacters = 7;
  const std::string& code = mark.code;
  if (code.size() != kTobaccoPackCharacters || !AllDigits(code.substr(0, kGtinDigits)) ||
      !std::all_of(code.begin(), code.end(), IsSerialCharacter)) {
    return false;
  }
  mark.gtin = code.substr(0, kGtinDigits);
  mark.serial = code.substr(kGtinDigits, kSerialCharacters);
  return true;
}

// The bytes as text: a code is ASCII, and each byte beyond it is U+FFFD.
std::string AsText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      text += c;
    } else {
      text += "\uFFFD";
    }
  }
  return text;
}

}  // namespace

MarkReading ReadMark(std::string_view base64) {
  MarkReading mark;
  mark.code = AsText(DecodeBase64(base64, mark.problem));
  if (!mark.problem.empty()) return mark;
  if (ReadIdentified(mark)) {
    mark.status = MarkReading::Status::kIdentified;
  } else if (MarkReading pack{MarkReading::Status::kTobaccoPack, {}, mark.code, {}, {}};
             ReadTobaccoPack(pack)) {
    mark = std::move(pack);
  } else {
    mark.status = MarkReading::Status::kUnknownStructure;
  }
  return mark;
}

char GtinCheckDigit(std::string_view data) {
  int sum = 0;
  int weight = 3;
  for (auto digit = data.rbegin(); digit != data.rend(); ++digit) {
    sum += weight * (*digit - '0');
    weight = 4 - weight;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace orvane::host
