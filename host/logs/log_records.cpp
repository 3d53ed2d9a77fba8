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

std::string_view HeaderTitle(std::string_view header) {
  if (header.size() < kHyphensBefore + kHyphensAfter) return {};
  return header.substr(kHyphensBefore, header.size() - kHyphensBefore - kHyphensAfter);
}

std::string DocumentText(const LogRecord& record) {
  size_t size = 0;
  for (const std::string& line : record.documentLines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (size_t index = 0; index < record.documentLines.size(); ++index) {
    if (index > 0) text += '\n';
    text += record.documentLines[index];
  }
  return text;
}

namespace {

void PrintDocumentLine(std::string_view line, std::ostream& out) {
  out << kDocumentMargin << (line.empty() ? "" : " ") << VisibleText(line) << "\n";
}

// The document laid out when it is XML; otherwise as written, below a note that says why not.
void PrintDocumentAsXml(const LogRecord& record, const LogView& view, std::ostream& out) {
  const XmlReading reading = ReadXml(DocumentText(record));
  if (!reading.wellFormed()) {
    out << "  ! not XML (" << VisibleText(reading.problem) << "), shown as written\n";
    for (const std::string& line : record.documentLines) PrintDocumentLine(line, out);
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
    PrintDocumentAsXml(record, view, out);
    return;
  }
  for (const std::string& line : record.documentLines) PrintDocumentLine(line, out);
}

void PrintRecordCount(size_t count, std::ostream& out) { out << "records: " << count << "\n"; }

}  // namespace orvane::host
