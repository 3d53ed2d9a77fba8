#include "host/logs/log_records.h"

#include <algorithm>

#include "host/logs/windows1251.h"
#include "host/logs/xml_layout.h"
#include "host/logs/xml_reader.h"

namespace orvane::host {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kHyphensBefore = 15;
constexpr size_t kHyphensAfter = 17;
constexpr std::string_view kShownCarriageReturn = "\u240D";
constexpr std::string_view kDocumentMargin = "  |";

size_t LeadingHyphens(std::string_view line) {
  const size_t end = line.find_first_not_of('-');
  return end == std::string_view::npos ? line.size() : end;
}

size_t TrailingHyphens(std::string_view line) {
  const size_t last = line.find_last_not_of('-');
  return last == std::string_view::npos ? line.size() : line.size() - last - 1;
}

bool IsHeader(std::string_view line) {
  return line.size() > kHyphensBefore + kHyphensAfter && LeadingHyphens(line) == kHyphensBefore &&
         TrailingHyphens(line) == kHyphensAfter;
}

// The lines of a log with the offset each starts at; the last may lack its CR LF.
struct Line {
  std::string_view text;
  size_t start;
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find(kLineEnd, start);
    lines.push_back({bytes.substr(start, end - start), start});
    if (end == std::string_view::npos) break;
    start = end + kLineEnd.size();
  }
  return lines;
}

std::string Shown(std::string_view line) {
  std::string shown;
  for (char c : line) {
    if (c == '\r') {
      shown += kShownCarriageReturn;
    } else {
      shown += c;
    }
  }
  return shown;
}

void PrintDocumentLine(std::string_view line, std::ostream& out) {
  out << kDocumentMargin << (line.empty() ? "" : " ") << Shown(line) << "\n";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (&line != &lines.front()) text += '\n';
    text += line;
  }
  return text;
}

// The document laid out when it is XML; otherwise as written, below a note that says why not.
void PrintDocumentAsXml(const std::vector<std::string>& lines, const LogView& view,
                        std::ostream& out) {
  const XmlReading reading = ReadXml(Joined(lines));
  if (!reading.wellFormed()) {
    out << "  ! not XML (" << reading.problem << "), shown as written\n";
    for (const std::string& line : lines) PrintDocumentLine(line, out);
    return;
  }
  const size_t margin = kDocumentMargin.size() + 1;
  const size_t width = view.width > margin ? view.width - margin : 0;
  for (const std::string& line : LayOutXml(reading.pieces, width)) PrintDocumentLine(line, out);
}

}  // namespace

std::vector<LogRecord> ParseLog(std::string_view bytes) {
  std::vector<LogRecord> records;
  for (const Line& line : SplitLines(bytes)) {
    if (IsHeader(line.text)) {
      records.push_back({Windows1251ToUtf8(line.text), {}});
      continue;
    }
    if (records.empty()) records.push_back({});
    records.back().documentLines.push_back(Windows1251ToUtf8(line.text));
  }
  return records;
}

size_t WholeRecordsLength(std::string_view bytes, bool writerDone) {
  const bool endsWhole = bytes.size() >= kLineEnd.size() &&
                         bytes.substr(bytes.size() - kLineEnd.size()) == kLineEnd;
  if (writerDone && endsWhole) return bytes.size();
  // Only a header line with its CR LF counts: a document line cut short by the read could
  // look like one.
  std::vector<Line> lines = SplitLines(bytes);
  if (!endsWhole && !lines.empty()) lines.pop_back();
  const auto lastHeader = std::find_if(lines.rbegin(), lines.rend(),
                                       [](const Line& line) { return IsHeader(line.text); });
  return lastHeader == lines.rend() ? 0 : lastHeader->start;
}

void PrintLogRecord(const LogRecord& record, size_t number, const LogView& view,
                    std::ostream& out) {
  if (record.header.empty()) {
    out << "text outside a record:\n";
  } else {
    out << "record " << number << ": " << record.header << "\n";
  }
  if (view.xml && !record.header.empty() && !record.documentLines.empty()) {
    PrintDocumentAsXml(record.documentLines, view, out);
    return;
  }
  for (const std::string& line : record.documentLines) PrintDocumentLine(line, out);
}

void PrintLogRecords(const std::vector<LogRecord>& records, const LogView& view,
                     std::ostream& out) {
  size_t number = 0;
  for (const LogRecord& record : records) {
    if (!record.header.empty()) ++number;
    PrintLogRecord(record, number, view, out);
  }
  out << "records: " << number << "\n";
}

}  // namespace orvane::host
