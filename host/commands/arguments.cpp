/*
 * Turns the spelling of a typed value into an Argument, and an Argument into the value record a
 * call takes. ParseArgument clears the caller's Argument, then tries the spellings in turn and
 * sets the type only once the value is good, so after an error the Argument is left empty.
 * ToVariant later picks the record by that type.
 */
#include "host/commands/arguments.h"

#include <charconv>
#include <limits>

#include "host/logs/files.h"
#include "host/platform/values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

CommandError BadArgument(const std::string& spelling, const std::string& why) {
  return {kExitUsage, "bad argument '" + spelling + "': " + why};
}

// Reads into an int first, so 40000 parses and is then turned down by the range check instead of
// being cut to 16 bits. "12x" fails because reading stops before the end; "+5" and an empty string
// fail in from_chars.
std::optional<int16_t> ParseInt16(const std::string& digits) {
  int value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, status] = std::from_chars(digits.data(), end, value);
  if (status != std::errc() || stop != end || value < std::numeric_limits<int16_t>::min() ||
      value > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(value);
}

}  // namespace

// An unsigned target makes from_chars refuse a minus sign, so "-1" gives none, as does a number
// too large for size_t.
std::optional<size_t> ParseWholeNumber(const std::string& digits) {
  size_t number = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, status] = std::from_chars(digits.data(), end, number);
  if (digits.empty() || status != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::string SecondPathRefused(const std::string& what, const std::string& first,
                              const std::string& second) {
  return "more than one " + what + " given: '" + first + "' and '" + second +
         "'; a path with a space goes in quotes, whole: \"" + first + " " + second + "\"";
}

Variant Argument::ToVariant() {
  switch (type) {
    case kBool:
      return BoolVariant(flag);
    case kInt16:
      return Int16Variant(number);
    case kWideString:
      return StringVariant(text);
    default:
      return EmptyVariant();
  }
}

std::optional<CommandError> ParseArgument(const std::string& spelling, Argument& argument) {
  argument = Argument{};
  // substr throws when the start is past the end, so a spelling under two characters gets an empty
  // rest.
  const std::string rest = spelling.size() >= 2 ? spelling.substr(2) : std::string();
  if (spelling == "empty") return std::nullopt;
  if (StartsWith(spelling, "s:")) {
    argument.type = kWideString;
    argument.text = FromUtf8(rest);
    return std::nullopt;
  }
  if (StartsWith(spelling, "f:")) {
    std::string bytes;
    if (auto error = ReadFileBytes(rest, bytes)) return Unreadable(*error);
    argument.type = kWideString;
    argument.text = FromUtf8(bytes);
    // Checked after decoding, when the mark is one UTF-16 unit; text given with s: keeps it.
    if (!argument.text.empty() && argument.text[0] == kByteOrderMark) argument.text.erase(0, 1);
    return std::nullopt;
  }
  if (spelling == "b:true" || spelling == "b:false") {
    argument.type = kBool;
    argument.flag = spelling == "b:true";
    return std::nullopt;
  }
  // Must follow the exact matches above: only other b: spellings, such as b:yes, get here.
  if (StartsWith(spelling, "b:")) return BadArgument(spelling, "a boolean is b:true or b:false");
  if (StartsWith(spelling, "i:")) {
    const std::optional<int16_t> number = ParseInt16(rest);
    if (!number) return BadArgument(spelling, "i: takes a whole number from -32768 to 32767");
    argument.type = kInt16;
    argument.number = *number;
    return std::nullopt;
  }
  return BadArgument(spelling, "expected s:TEXT, f:PATH, b:true, b:false, i:NUMBER or empty");
}

}  // namespace orvane::host
