// The receipt reader against any bytes: as a document saved on its own, read as each kind,
// and as a log of records. Whatever the input, nothing faults, a slip line never takes more
// columns than its width, no output line holds a control character, the same document gives
// the same findings twice, and passing over records too large loses no header. The log's
// documents also go into both reports, JUnit and HTML, which must stay well-formed XML made
// of the reports' own elements and attributes alone. The coverage counted along with the
// check is the coverage's own reading of the log. The comparison of runs holds what
// comparison_checks.h says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "comparison_checks.h"
#include "host/coverage/coverage.h"
#include "host/coverage/coverage_report.h"
#include "host/logs/log_stream.h"
#include "host/logs/xml_reader.h"
#include "host/receipts/receipt_json.h"
#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_slip.h"
#include "host/receipts/text_columns.h"
#include "host/reports/html_report.h"
#include "host/reports/junit_report.h"
#include "unicode/utf.h"

namespace orvane::fuzz {
namespace {

using namespace orvane::host;

constexpr size_t kWidthsTried = 64;
constexpr size_t kSmallLimit = 256;  // bytes of a record, for passing over large ones
constexpr std::optional<DocumentKind> kKinds[] = {std::nullopt, DocumentKind::kReceipt,
                                                  DocumentKind::kCorrection, DocumentKind::kText};

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "receipt fuzzer: %s\n", what);
  std::abort();
}

// A line fit for a terminal: no C0 control character (the tab aside), no DEL.
bool Printable(std::string_view line) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
  }
  return true;
}

void CheckOutputs(const CheckedDocument& checked, size_t width) {
  for (const std::string& line : SlipLines(checked, width)) {
    Require(TextColumns(line) <= width, "a slip line wider than the slip");
    Require(Printable(line), "a control character on the slip");
  }
  for (const Finding& finding : checked.findings) {
    Require(Printable(FindingLine(1, finding)), "a control character in a finding");
  }
  Require(Printable(DocumentJson(checked, 1, "CheckFiscalization")),
          "a control character in the JSON");
}

// A report read back: well-formed, and every element and attribute one the report writes.
void CheckReport(std::string_view report, const std::set<std::string_view>& elements,
                 const std::set<std::string_view>& attributes, const char* what) {
  constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
  if (report.substr(0, kDoctype.size()) == kDoctype) report.remove_prefix(kDoctype.size());
  const std::string problem = ReadXml(report, [&](const XmlPiece& piece) {
    if (piece.kind != XmlPiece::Kind::kStartTag && piece.kind != XmlPiece::Kind::kEmptyTag) {
      return;
    }
    Require(elements.count(piece.name) == 1, what);
    for (const XmlAttribute& attribute : piece.attributes) {
      Require(attributes.count(attribute.name) == 1, what);
    }
  });
  Require(problem.empty(), what);
}

std::vector<std::string> Lines(const CheckedDocument& checked) {
  std::vector<std::string> lines;
  for (const Finding& finding : checked.findings) lines.push_back(FindingLine(1, finding));
  return lines;
}

}  // namespace
}  // namespace orvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::fuzz;
  if (size == 0) return 0;
  const size_t width = kNarrowestSlip + data[0] % kWidthsTried;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string text = ToUtf8(FromUtf8(bytes));
  for (const std::optional<DocumentKind>& kind : kKinds) {
    const CheckedDocument checked = CheckDocument(text, kind);
    CheckOutputs(checked, width);
    Require(Lines(CheckDocument(text, kind)) == Lines(checked), "findings that change");
  }
  DocumentCount count;
  std::ostringstream junit, page;
  JunitReport junitReport(junit, "fuzz.log",
                          JunitOptions{"fuzz.log", (data[0] & 1) != 0, (data[0] & 2) != 0, width});
  HtmlReport pageReport(page, PageOptions{"fuzz.log", width, kMostSoundDrawn});
  Require(!pageReport.Start(), "a page that cannot start");
  Coverage checkedCoverage, ownCoverage;
  pageReport.ShowCoverage(checkedCoverage);
  RecordParser parser(CountingRecords(checkedCoverage,
                                      CheckedRecords(
                                          [&](const CheckedDocument& checked, size_t record,
                                              std::string_view operation) {
                                            CheckOutputs(checked, width);
                                            junitReport.Add(checked, record, operation);
                                            pageReport.Add(checked, record, operation);
                                            checkedCoverage.AddChecked(checked);
                                            return true;
                                          },
                                          count)),
                      kLargestRecordBytes);
  parser.Feed(bytes);
  parser.Finish(true);
  RecordParser counting(CoverageRecords(ownCoverage), kLargestRecordBytes);
  counting.Feed(bytes);
  counting.Finish(true);
  Require(ownCoverage.counts() == checkedCoverage.counts(),
          "coverage's own reading counts otherwise than along with the check");
  Require(Printable(CoverageJson(ownCoverage, "fuzz.log", {})), "a control character in coverage");
  junitReport.Finish();
  pageReport.Finish(count);
  CheckReport(junit.str(),
              {"testsuites", "testsuite", "properties", "property", "testcase", "failure",
               "error", "system-out"},
              {"name", "tests", "failures", "errors", "skipped", "time", "classname", "message",
               "type", "timestamp", "hostname", "value"},
              "a JUnit report that is not the report's own XML");
  CheckReport(page.str(),
              {"html", "head", "meta", "title", "style", "body", "header", "h1", "p", "table",
               "tr", "th", "td", "a", "section", "h2", "div", "code", "span", "details",
               "summary", "h3", "small", "ul", "li"},
              {"lang", "charset", "http-equiv", "content", "name", "class", "id", "href",
               "open"},
              "a page that is not the page's own markup");
  // Under a small limit, fed in small pieces, records too large are passed over: they come
  // without their lines, and the headers are those read whole.
  std::vector<std::string> headers, passedHeaders;
  RecordParser whole(
      [&headers](const LogRecord& record, size_t) {
        headers.push_back(record.header);
        return true;
      },
      kLargestRecordBytes);
  whole.Feed(bytes);
  whole.Finish(true);
  RecordParser passing(
      [&passedHeaders](const LogRecord& record, size_t) {
        Require(record.refused.empty() || record.documentBytes.empty(),
                "a record passed over with its lines");
        passedHeaders.push_back(record.header);
        return true;
      },
      kSmallLimit, true);
  const size_t piece = 1 + data[0] % 13;
  bool refusedWhole = false;  // text before the first header too large ends the reading
  for (size_t at = 0; at < bytes.size() && !refusedWhole; at += piece) {
    refusedWhole = passing.Feed(bytes.substr(at, piece)).has_value();
  }
  if (!refusedWhole && !passing.Finish(true)) {
    Require(passedHeaders == headers, "headers lost or made up passing over a record");
  }
  const std::string problem = ComparisonProblem(text, bytes, data[0]);
  Require(problem.empty(), problem.c_str());
  return 0;
}
