// How wide text shows on a terminal, in columns: a slip lines its text up by them. A
// combining mark or a zero-width character takes none, an East Asian wide character or an
// emoji two, every other character one (control characters are made visible before this).
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane::host {

size_t TextColumns(std::string_view utf8);

// The byte offset where the longest start of the text that fits in `columns` ends: the marks
// that follow its last character stay with it, and a wide character that would straddle the
// limit is left out.
size_t ColumnsOffset(std::string_view utf8, size_t columns);

// Whether the text's first character takes a column (an empty text has none).
bool StartsWithAColumn(std::string_view utf8);

}  // namespace orvane::host
