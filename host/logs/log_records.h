// The component's log: records of a header line and, for the operations that carry a
// document, the document's lines, all in Windows-1251 with CR LF line ends (or in UTF-8, in a
// copy saved anew); and how the tool prints them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "host/logs/log_encoding.h"

namespace orvane::host {

struct LogRecord {
  std::string header;  // UTF-8; empty for text before the first header
  // The document's lines as the log holds them, in its encoding, each ended by its CR LF
  // (no line holds one): decoded only as it is printed or read. Empty for a header-only
  // record.
  std::string documentBytes;
  // Not empty: the record was too large to hold and comes without its lines; why, and where
  // it starts ("too large to hold (...), from byte N").
  std::string refused;
  LogEncoding encoding = LogEncoding::kWindows1251;
  // The log ends inside the record, which may still be being written: in one of its lines,
  // or after the header of an operation whose document has not come.
  bool unended = false;
};

// A header is a line of 15 hyphens, a title and 17 hyphens; the lines up to the next header
// are the record's document.
bool IsHeaderLine(std::string_view line);
// The title between a header's hyphens; empty for a line too short to be a header.
std::string_view HeaderTitle(std::string_view header);

// The record's document as the application sent it, in UTF-8: its lines joined by line
// feeds, which the log stores as CR LF.
std::string DocumentText(const LogRecord& record);
// The same decoded into `room`, which grows to the largest document's and is kept for the
// next, so that a log of many documents allocates none for each.
std::string_view DocumentText(const LogRecord& record, std::string& room);
// The number of the document's lines.
size_t DocumentLineCount(const LogRecord& record);

// How records are shown: as written, or with documents that are XML laid out for reading,
// `width` columns wide (0: lines as long as they come).
struct LogView {
  bool xml = false;
  size_t width = 0;
  bool numberedFromEnd = false;  // the number counts back from the log's last record
};

// One record: its header numbered (or the note for text before the first header), a note
// when the log ends inside it, and the document's lines below it, each behind the margin
// "  |". Nothing of the document acts on the terminal or starts a line of its own: control
// characters, a lone CR or LF among them, show as symbols (as VisibleText shows them), and
// every line, wrapped ones too, carries the margin. The record goes to the stream's buffer in
// a few large pieces; a failed write leaves the stream failed.
void PrintLogRecord(const LogRecord& record, size_t number, const LogView& view,
                    std::ostream& out);

// The line that ends a listing of records.
void PrintRecordCount(size_t count, std::ostream& out);

}  // namespace orvane::host
