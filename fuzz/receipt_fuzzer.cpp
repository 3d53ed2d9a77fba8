// The receipt reader against any bytes: as a document saved on its own, read as each kind,
// and as a log of records. Whatever the input, nothing faults, a slip line never takes more
// columns than its width, no output line holds a control character, the same document gives
// the same findings twice, and passing over records too large loses no header. The
// comparison of runs holds what comparison_checks.h says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comparison_checks.h"
#include "host/logs/log_stream.h"
#include "host/receipts/receipt_json.h"
#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_slip.h"
#include "host/receipts/text_columns.h"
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
  RecordParser parser(CheckedRecords(
                          [width](const CheckedDocument& checked, size_t, std::string_view) {
                            CheckOutputs(checked, width);
                            return true;
                          },
                          count),
                      kLargestRecordBytes);
  parser.Feed(bytes);
  parser.Finish(true);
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
        Require(record.refused.empty() || record.documentLines.empty(),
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
