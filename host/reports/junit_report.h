// `check --junit`: the findings as the JUnit XML report (the Ant format) that CI servers read.
// One testsuite for the log, one testcase for each document: a failure for a document with an
// error (or, strict, a warning), an error for one that could not be read. Written as the log
// is read, holding only counts: the test cases go to the file at once, and the counts go
// into room left for them in the header, once they are known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/receipts/receipt_check.h"
#include "host/reports/report_file.h"

namespace orvane::host {

struct JunitOptions {
  bool strict = false;  // warnings are failures too
  size_t slipWidth = 0; // the slip of a document with findings goes to its system-out
};

class JunitReport {
 public:
  // `path` is where the report goes, `logName` the suite's name.
  JunitReport(std::string path, std::string_view logName, JunitOptions options);

  // Starts the report, or says why it cannot be written.
  std::optional<std::string> Open();
  void Add(const CheckedDocument& checked, size_t record, std::string_view operation);
  // Ends the report and puts it in place, or says why it could not be written.
  std::optional<std::string> Finish();

 private:
  struct Counts {
    uint64_t tests = 0, failures = 0, errors = 0;
  };
  std::string Header(const Counts& counts) const;

  ReportFile file_;
  std::string suiteName_;
  JunitOptions options_;
  Counts counts_;
  size_t headerRoom_ = 0;
};

}  // namespace orvane::host
