#include "host/logs/log_records.h"

#include "host/logs/visible_text.h"
#include "host/logs/xml_layout.h"
#include "host/logs/xml_reader.h"

namespace orvane::host {
namespace {

constexpr size_t kHyphensBefore = 15;
constexpr size_t kHyphensAfter = 17;
constexpr std::string_view kDocumentMargin = "  |";

size_t LeadingHyphens(std::string_view line) {
  const size_t end = line.find_first_not_of('-');
  return end == std::string_view::npos ? line.size() : end;
}

size_t TrailingHyphens(std::string_view line) {
  const size_t last = line.find_last_not_of('-');
  return last == std::string_view::npos ? line.size() : line.size() - last - 1;
}

}  // namespace

bool IsHeaderLine(std::string_view line) {
  return line.size() > kHyphensBefore + kHyphensAfter && LeadingHyphens(line) == kHyphensBefore &&
         TrailingHyphens(line) == kHyphensAfter;
}

namespace {

void PrintDocumentLine(std::string_view line, std::ostream& out) {
  out << kDocumentMargin << (line.empty() ? "" : " ") << VisibleText(line) << "\n";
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
    out << "  ! not XML (" << VisibleText(reading.problem) << "), shown as written\n";
    for (const std::string& line : lines) PrintDocumentLine(line, out);
    return;
  }
  const size_t margin = kDocumentMargin.size() + 1;
  const size_t width = view.width > margin ? view.width - margin : 0;
  for (const std::string& line : LayOutXml(reading.pieces, width)) PrintDocumentLine(line, out);
}

}  // namespace

void PrintLogRecord(const LogRecord& record, size_t number, const LogView& view,
                    std::ostream& out) {
  if (record.header.empty()) {
    out << "text outside a record:\n";
  } else {
    out << "record " << number << (view.numberedFromEnd ? " from the end: " : ": ")
        << VisibleText(record.header) << "\n";
  }
  if (view.xml && !record.header.empty() && !record.documentLines.empty()) {
    PrintDocumentAsXml(record.documentLines, view, out);
    return;
  }
  for (const std::string& line : record.documentLines) PrintDocumentLine(line, out);
}

void PrintRecordCount(size_t count, std::ostream& out) { out << "records: " << count << "\n"; }

}  // namespace orvane::host
