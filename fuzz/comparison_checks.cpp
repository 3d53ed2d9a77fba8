#include "comparison_checks.h"

#include <vector>

#include "host/comparison/alignment.h"
#include "host/comparison/receipt_differences.h"
#include "host/logs/log_stream.h"
#include "host/logs/visible_text.h"
#include "host/receipts/receipt_records.h"
#include "unicode/utf.h"

namespace orvane::fuzz {
namespace {

using namespace orvane::host;

constexpr DocumentKind kKinds[] = {DocumentKind::kReceipt, DocumentKind::kCorrection,
                                   DocumentKind::kText};

// The remainder brings any position inside the text: at 13 in a text of 5 bytes, byte 3 changes.
// An empty text comes back as it is, since the remainder would divide by zero.
std::string OneByteChanged(std::string_view text, size_t at) {
  std::string changed(text);
  if (!changed.empty()) changed[at % changed.size()] ^= 0x01;
  return changed;
}

bool Shows(std::string_view line) { return VisibleText(line) == line; }

// The problem of the differences of two documents, if any.
std::string DifferenceProblem(const ComparedDocument& expected, const ComparedDocument& actual) {
  const DocumentPair pair{expected.kind, 1, 1, "record 1", "record 2"};
  for (const Difference& difference : CompareDocuments(expected, actual)) {
    if (!Shows(DifferenceLine(pair, difference)))
      return "a difference line that does not show as it is";
    if (!Shows(DifferenceJson(pair, difference)))
      return "a JSON object that does not show as it is";
  }
  if (!Shows(DocumentSummary(actual))) return "a summary that does not show as it is";
  return {};
}

// The fingerprints of a log's documents.
std::vector<Fingerprint> Fingerprints(std::string_view log) {
  std::vector<Fingerprint> fingerprints;
  RecordParser parser(
      [&fingerprints](const LogRecord& record, size_t number) {
        // Records numbered 0 or without a document kind add no fingerprint, so positions in the
        // result count documents, not records.
        const std::optional<DocumentKind> kind = number > 0 ? DocumentKindOf(record) : std::nullopt;
        if (kind) {
          fingerprints.push_back(ReadComparedDocument(DocumentText(record), *kind, {}).fingerprint);
        }
        return true;
      },
      kLargestRecordBytes);
  parser.Feed(log);
  parser.Finish(true);
  return fingerprints;
}

// Whether the steps take one sequence whole to the other.
bool Covers(const std::vector<Step>& steps, size_t expected, size_t actual) {
  size_t e = 0;
  size_t a = 0;
  for (const Step& step : steps) {
    // Every step but an added one uses up expected entries, every step but a removed one actual
    // entries: paired 3, removed 1, added 2 gives 4 and 5.
    e += step.kind != Step::Kind::kAdded ? step.count : 0;
    a += step.kind != Step::Kind::kRemoved ? step.count : 0;
  }
  return e == expected && a == actual;
}

}  // namespace

std::string ComparisonProblem(std::string_view text, std::string_view bytes, size_t at) {
  const std::string changed = ToUtf8(FromUtf8(OneByteChanged(text, at)));
  for (DocumentKind kind : kKinds) {
    const ComparedDocument document = ReadComparedDocument(text, kind, {});
    if (!CompareDocuments(document, ReadComparedDocument(text, kind, {})).empty()) {
      return "a document that differs from itself";
    }
    const ComparedDocument other = ReadComparedDocument(changed, kind, {"Name"});
    for (const std::string& problem :
         {DifferenceProblem(document, other), DifferenceProblem(other, document)}) {
      if (!problem.empty()) return problem;
    }
  }
  const std::vector<Fingerprint> log = Fingerprints(bytes);
  const std::vector<Step> same = LineUp(log.data(), log.size(), log.data(), log.size()).steps;
  if (!(same.empty() || (same.size() == 1 && same[0].kind == Step::Kind::kPaired))) {
    return "a log that differs from itself";
  }
  const std::vector<Fingerprint> other = Fingerprints(OneByteChanged(bytes, at));
  if (!Covers(LineUp(log.data(), log.size(), other.data(), other.size()).steps, log.size(),
              other.size())) {
    return "steps that do not take one log to the other";
  }
  return {};
}

}  // namespace orvane::fuzz
