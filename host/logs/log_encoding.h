// The encodings a log is met in: Windows-1251, as the component writes it, or UTF-8, when an
// editor or a copy step has saved it anew. The component's header lines tell them apart: the
// tool knows each one it writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/logs/windows1251.h"

namespace orvane::host {

enum class LogEncoding { kWindows1251, kUtf8 };

// The byte-order mark an editor may put in front of text it saves as UTF-8.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The encoding in which a line is one of the headers the component writes (15 hyphens, an
// operation's title, 17 hyphens), or none for any other line.
std::optional<LogEncoding> ComponentHeaderEncoding(std::string_view line);

// Whether the operation of a title (in UTF-8) writes a document after its header.
bool CarriesDocument(std::string_view title);

// The most bytes that a log's bytes take in UTF-8, decoded as text: MostUtf8Bytes of
// Windows-1251; of UTF-8, three for each byte of the upper half, which a malformed one becomes
// as U+FFFD, and one for each other byte.
size_t MostDecodedBytes(std::string_view bytes, LogEncoding encoding);

// Writes the UTF-8 of a log's bytes at `out`, which has room for
// MostDecodedBytes(bytes, encoding) + kDecodingSlack bytes (decoded as text), or for
// kMostUtf8PerByte * bytes.size() + kDecodingSlack (either way); returns the end of what it
// wrote. Of UTF-8, what is malformed becomes U+FFFD; shown, its control characters show as
// VisibleText shows them.
char* DecodeLogText(std::string_view bytes, LogEncoding encoding, Decoding decoding, char* out);

// The same, appended to a string.
void AppendLogText(std::string_view bytes, LogEncoding encoding, Decoding decoding,
                   std::string& text);

}  // namespace orvane::host
