// Windows-1251, the 8-bit code page of the component's log, decoded for any terminal in one
// pass: each byte has its UTF-8 in a table, and runs of plain ASCII are copied whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::host {

// How each byte is written in UTF-8: as its character, or, shown, with each control
// character as the console echo shows it (C0 but the tab by its picture, U+2400 + code,
// DEL by U+2421): then nothing of the log acts on the terminal or starts a line of its own.
enum class Decoding { kText, kShown };

// The most UTF-8 bytes one byte of the code page takes.
constexpr size_t kMostUtf8PerByte = 3;
// The room the decoding needs past what it writes: each character is stored four bytes at
// once.
constexpr size_t kDecodingSlack = 3;

// Writes the UTF-8 of Windows-1251 bytes at `out`, which has room for
// MostUtf8Bytes(bytes) + kDecodingSlack bytes (decoded as text), or for
// kMostUtf8PerByte * bytes.size() + kDecodingSlack (either way); returns the end of what it
// wrote. The one byte the code page leaves undefined (0x98) becomes U+FFFD.
char* DecodeWindows1251(std::string_view bytes, Decoding decoding, char* out);

// At most how many bytes the text of Windows-1251 bytes takes in UTF-8: one for each byte of
// ASCII, two for each letter from 0xC0 on (А to я), three for each other. Counted eight bytes
// at a time, so that room for a large document is not made three times its size.
size_t MostUtf8Bytes(std::string_view bytes);

// The same, appended to a string.
void AppendWindows1251(std::string_view bytes, Decoding decoding, std::string& text);

}  // namespace orvane::host
