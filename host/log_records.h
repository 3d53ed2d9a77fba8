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

// The records as numbered headers with their document lines below them, each behind "  |".
// A carriage return left inside a line shows as U+240D.
void PrintLogRecords(const std::vector<LogRecord>& records, std::ostream& out);

// The `log FILE` command: prints the file's records; the exit code.
int PrintLogFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
