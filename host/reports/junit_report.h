// `check --junit`: the findings as the JUnit XML report (the Ant format) that CI servers read.
// One testsuite for the log, one testcase for each document: a failure for a document with an
// error (or, strict, a warning), an error for one that could not be read. Written as the log
// is read, holding only counts: the test cases go out at once, and the counts go into room
// left for them in the header, once they are known.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "host/receipts/receipt_check.h"
#include "host/reports/report_file.h"

namespace orvane::host {

struct JunitOptions {
  bool strict = false;  // warnings are failures too
  size_t slipWidth = 0; // the slip of a document with findings goes to its system-out
};

// The report on a stream that can seek back to its start.
class JunitReport {
 public:
  // Writes the header; `logName` is the suite's name.
  JunitReport(std::ostream& out, std::string_view logName, JunitOptions options);

  void Add(const CheckedDocument& checked, size_t record, std::string_view operation);
  // A testsuite element of its own after the log's, counted into the report's totals.
  void AppendSuite(std::string suite, uint64_t tests, uint64_t failures);
  // Ends the report and writes the counts into the header.
  void Finish();

 private:
  struct Counts {
    uint64_t tests = 0, failures = 0, errors = 0;
  };
  // The report's totals and the log's suite.
  std::string Header(const Counts& all, const Counts& suite) const;

  std::ostream& out_;
  std::string suiteName_;
  JunitOptions options_;
  Counts counts_;
  Counts appended_;
  std::string appendedSuites_;
  size_t headerRoom_ = 0;
};

// The report as a file, put in place whole once the log has been read.
class JunitFile {
 public:
  // `path` is the report's, `logPath` the log's; both UTF-8.
  JunitFile(std::string path, std::string logPath, JunitOptions options);

  // Starts the report, or says why it cannot be written.
  std::optional<std::string> Open();
  void Add(const CheckedDocument& checked, size_t record, std::string_view operation) {
    report_->Add(checked, record, operation);
  }
  void AppendSuite(std::string suite, uint64_t tests, uint64_t failures) {
    report_->AppendSuite(std::move(suite), tests, failures);
  }
  // Ends the report and puts it in place, or says why it could not be written.
  std::optional<std::string> Finish();

 private:
  ReportFile file_;
  std::string logPath_;
  JunitOptions options_;
  std::optional<JunitReport> report_;
};

}  // namespace orvane::host
