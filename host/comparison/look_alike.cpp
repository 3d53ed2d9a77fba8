#include "host/comparison/look_alike.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "unicode/utf.h"

namespace orvane::host {
namespace {

// Latin letters and the Cyrillic ones they cannot be told from, by code.
constexpr std::pair<char32_t, char32_t> kLookAlikeLetters[] = {
    {U'A', U'А'}, {U'B', U'В'}, {U'C', U'С'}, {U'E', U'Е'}, {U'H', U'Н'}, {U'K', U'К'},
    {U'M', U'М'}, {U'O', U'О'}, {U'P', U'Р'}, {U'T', U'Т'}, {U'X', U'Х'}, {U'Y', U'У'},
    {U'a', U'а'}, {U'c', U'с'}, {U'e', U'е'}, {U'o', U'о'}, {U'p', U'р'}, {U'x', U'х'},
    {U'y', U'у'}, {U'i', U'і'}, {U'I', U'І'}, {U'j', U'ј'}, {U's', U'ѕ'}, {U'S', U'Ѕ'},
};

// What shows as a plain space, and what shows as nothing at all.
bool ShowsAsSpace(char32_t code) {
  return code == U' ' || code == U'\t' || code == 0xA0 || (code >= 0x2000 && code <= 0x200A) ||
         code == 0x202F || code == 0x205F || code == 0x3000;
}

bool ShowsAsNothing(char32_t code) {
  return code == 0xAD || (code >= 0x200B && code <= 0x200F) || code == 0x2060 ||
         code == 0xFEFF;
}

// A character as a person reads it: look-alikes as one, spaces as the space; nothing for
// what shows as nothing.
std::u32string Seen(const std::u32string& text) {
  std::u32string seen;
  for (char32_t code : text) {
    if (ShowsAsNothing(code)) continue;
    if (ShowsAsSpace(code)) code = U' ';
    const auto letter =
        std::find_if(std::begin(kLookAlikeLetters), std::end(kLookAlikeLetters),
                     [code](const auto& pair) { return pair.second == code; });
    seen += letter == std::end(kLookAlikeLetters) ? code : letter->first;
  }
  return seen;
}

std::u32string CodePoints(std::string_view utf8) {
  std::u32string codes;
  for (size_t at = 0; at < utf8.size();) codes += NextCodePoint(utf8, at);
  return codes;
}

std::string CodesOf(const std::u32string& codes) {
  if (codes.empty()) return "nothing";
  std::string text;
  for (char32_t code : codes) {
    char written[16];
    std::snprintf(written, sizeof written, "U+%04X", static_cast<unsigned>(code));
    text += (text.empty() ? "" : " ") + std::string(written);
  }
  return text;
}

}  // namespace

std::string LookAlikeChange(std::string_view expected, std::string_view actual) {
  const std::u32string from = CodePoints(expected);
  const std::u32string to = CodePoints(actual);
  if (from == to || Seen(from) != Seen(to)) return {};
  size_t start = 0;
  while (start < from.size() && start < to.size() && from[start] == to[start]) ++start;
  size_t end = 0;  // characters alike at the ends, after the start
  while (end < from.size() - start && end < to.size() - start &&
         from[from.size() - 1 - end] == to[to.size() - 1 - end]) {
    ++end;
  }
  return "character " + std::to_string(start + 1) + ": " +
         CodesOf(from.substr(start, from.size() - start - end)) + " → " +
         CodesOf(to.substr(start, to.size() - start - end));
}

}  // namespace orvane::host
