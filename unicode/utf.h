// UTF-8 <-> UTF-16 for what the host prints and what it reads from its command line.
// Malformed input becomes U+FFFD rather than being dropped or passed on.
#pragma once

#include <string>
#include <string_view>

namespace orvane::host {

// Appends one code point (a valid one: not a surrogate, at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

// The code points of UTF-8 text: its bytes that do not continue a sequence. Known while
// compiling for a text that is: the columns of a label each of whose characters takes one.
constexpr size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}
// The byte offset where code point `index` starts (its size when there are fewer).
size_t CodePointOffset(std::string_view text, size_t index);
// The code point starting at `at`, which moves past it; a malformed sequence is U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at);

// The size of the text without the start of a character that its end cuts (a lead byte
// and fewer continuation bytes than it announces), which the text's next piece completes.
size_t WholeCharactersSize(std::string_view text);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace orvane::host
