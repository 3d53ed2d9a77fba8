// `receipts --html`: one page of the log's documents drawn as paper, for a person to open
// from a CI job's artifacts. Self-contained and inert: no script, nothing fetched, and a
// Content-Security-Policy that forbids both, whatever a document holds. The page is written
// as the log is read; the summary, known only at the end, comes last in the file and the
// style sheet shows it on top.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/coverage/coverage.h"
#include "host/receipts/receipt_check.h"
#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_slip.h"

namespace orvane::host {

class HtmlReport {
 public:
  // Writes the page's head. `logName` titles the page, `width` is the slips' width.
  HtmlReport(std::ostream& out, std::string_view logName, size_t width);

  void Add(const CheckedDocument& checked, size_t record, std::string_view operation);
  // The summary: counts and the findings by rule, each linked to its receipts; the page's end.
  void Finish(const DocumentCount& count);
  // The coverage that Finish shows beside the findings, counted as the page is written.
  void ShowCoverage(const Coverage& coverage) { coverage_ = &coverage; }

 private:
  // The findings of one rule: how many, and the first receipts that have them.
  struct RuleTally {
    uint64_t findings = 0;
    uint64_t receipts = 0;
    size_t lastRecord = 0;
    std::vector<size_t> firstRecords;
  };
  // Counts the document's findings into the summary.
  void Count(const CheckedDocument& checked, size_t record);

  std::ostream& out_;
  std::string logName_;
  size_t width_;
  uint64_t errors_ = 0;
  uint64_t warnings_ = 0;
  uint64_t faulty_ = 0;
  std::map<Rule, RuleTally> rules_;
  const Coverage* coverage_ = nullptr;
  SlipText slip_;
};

}  // namespace orvane::host
