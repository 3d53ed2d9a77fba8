// The component's log: records of a header line and, for the operations that carry a
// document, the document's lines, all in Windows-1251 with CR LF line ends; and how the tool
// prints them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::host {

struct LogRecord {
  std::string header;                      // UTF-8; empty for text before the first header
  std::vector<std::string> documentLines;  // UTF-8; none for a header-only record
  // Not empty: the record was too large to hold and comes without its lines; why, and where
  // it starts ("too large to hold (...), from byte N").
  std::string refused;
};

// A header is a line of 15 hyphens, a title and 17 hyphens; the lines up to the next header
// are the record's document.
bool IsHeaderLine(std::string_view line);
// The title between a header's hyphens; empty for a line too short to be a header.
std::string_view HeaderTitle(std::string_view header);

// The record's document as the application sent it: its lines joined by line feeds, which
// the log stores as CR LF.
std::string DocumentText(const LogRecord& record);

// How records are shown: as written, or with documents that are XML laid out for reading,
// `width` columns wide (0: lines as long as they come).
struct LogView {
  bool xml = false;
  size_t width = 0;
  bool numberedFromEnd = false;  // the number counts back from the log's last record
};

// One record: its header numbered (or the note for text before the first header), and the
// document's lines below it, each behind the margin "  |". Nothing of the document acts on
// the terminal or starts a line of its own: control characters, a lone CR or LF among them,
// show as symbols (VisibleText), and every line, wrapped ones too, carries the margin.
void PrintLogRecord(const LogRecord& record, size_t number, const LogView& view,
                    std::ostream& out);

// The line that ends a listing of records.
void PrintRecordCount(size_t count, std::ostream& out);

}  // namespace orvane::host
