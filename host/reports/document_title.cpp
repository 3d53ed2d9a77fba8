/*
 * Words a checked document as one short phrase, used for the section headings of the HTML page and
 * the case names of the JUnit report. DocumentTitle puts the record number before what
 * DocumentDescription returns, and that picks its ending from the findings, the reading and the
 * total.
 */
#include "host/reports/document_title.h"

#include <algorithm>

#include "host/receipts/decimal.h"

namespace orvane::host {
namespace {

std::string_view KindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kReceipt: return "receipt";
    case DocumentKind::kCorrection: return "correction receipt";
    case DocumentKind::kText: return "text document";
  }
  return "document";
}

bool HasFinding(const CheckedDocument& checked, Rule rule) {
  return std::any_of(checked.findings.begin(), checked.findings.end(),
                     [rule](const Finding& finding) { return finding.rule == rule; });
}

}  // namespace

std::string DocumentDescription(const CheckedDocument& checked, std::string_view mark) {
  // Tested first: the phrase stands whole, with neither kind nor mark.
  if (HasFinding(checked, Rule::kLinesWithoutDocument)) return "lines without a document";
  std::string title(KindName(checked.kind));
  if (!mark.empty()) title.append(" ").append(mark);
  // The first ending that fits wins, so a document both unread and unended is called "not read". A
  // total is named only once these three tests are passed.
  if (Unread(checked)) return title + ", not read";
  if (HasFinding(checked, Rule::kRecordUnended)) return title + ", not yet whole";
  if (!checked.understood) return title + ", wrong root";
  if (checked.kind == DocumentKind::kText) return title;
  const std::optional<int64_t>& total = checked.totals.total;
  return title + ", total " + (total ? FormatMoney(*total) : std::string("unknown"));
}

std::string DocumentTitle(const CheckedDocument& checked, size_t record) {
  return "record " + std::to_string(record) + ", " + DocumentDescription(checked, "");
}

bool Unread(const CheckedDocument& checked) {
  return !checked.reading.problem.empty() || HasFinding(checked, Rule::kRecordHeld);
}

}  // namespace orvane::host
