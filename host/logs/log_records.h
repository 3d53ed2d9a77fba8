// Reading the component's log: records of a header line and, for the operations that carry
// a document, the document's lines, all in Windows-1251 with CR LF line ends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::host {

struct LogRecord {
  std::string header;                      // UTF-8; empty for text before the first header
  std::vector<std::string> documentLines;  // UTF-8; none for a header-only record
};

// The records of a log's bytes, in file order. A header is a line of 15 hyphens, a title and
// 17 hyphens; the lines up to the next header are the record's document.
std::vector<LogRecord> ParseLog(std::string_view bytes);

// How many of the leading bytes of a log that is still being written hold whole records: a
// record is whole once the next header line has arrived, or, for the last one, once it ends
// with CR LF and `writerDone` says nothing follows it.
size_t WholeRecordsLength(std::string_view bytes, bool writerDone);

// How records are shown: as written, or with documents that are XML laid out for reading,
// `width` columns wide (0: lines as long as they come).
struct LogView {
  bool xml = false;
  size_t width = 0;
};

// One record: its header numbered (or the note for text before the first header), and the
// document's lines below it, each behind "  |". A carriage return left inside a line shows as
// U+240D. The number counts records with a header.
void PrintLogRecord(const LogRecord& record, size_t number, const LogView& view,
                    std::ostream& out);

// The records numbered from 1, then their count.
void PrintLogRecords(const std::vector<LogRecord>& records, const LogView& view,
                     std::ostream& out);

}  // namespace orvane::host
