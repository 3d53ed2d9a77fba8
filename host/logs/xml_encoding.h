// A document saved on its own, turned from its bytes into the UTF-8 the XML reader reads, by
// the encoding XML gives it: its byte-order mark, else the encoding its declaration names,
// else UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::host {

// Turns the bytes of a document file into its UTF-8 text, without a byte-order mark, in
// place. The encodings read are UTF-8 (also when the declaration names none), windows-1251
// and UTF-16 with its byte-order mark. Returns nothing, or why the file is not XML: an
// encoding not read, or the first byte not valid in its encoding, by its offset in the file
// and the encoding's name; the bytes are then as they were.
std::string DecodeXmlFile(std::string& bytes);

// The code point of the UTF-8 sequence at `at` and its length, or none where the bytes there
// are not one (a stray continuation, a cut or overlong sequence, a surrogate, past U+10FFFF).
std::optional<char32_t> Utf8CodePointAt(std::string_view text, size_t at, size_t& length);

}  // namespace orvane::host
