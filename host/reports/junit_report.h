// `check --junit`: the findings as the JUnit XML report (the Ant format) that CI servers read.
// One testsuite for the log, one testcase for each document: a failure for a document with an
// error (or, strict, a warning), an error for one that could not be read, and an error for a
// log that could not be read whole. Written as the log is read, holding only counts and the
// names given so far: the test cases go out at once, and the counts go into room left for them
// in the header, once they are known.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/receipts/receipt_check.h"
#include "host/reports/report_file.h"

namespace orvane::host {

struct JunitOptions {
  std::string suite;             // the suite's name
  bool strict = false;           // warnings are failures too
  bool requireDocuments = false; // a log without documents fails
  size_t slipWidth = 0;          // the slip of a document with findings goes to its system-out
};

// What a report of ours holds near its start, in this version and the ones before.
constexpr std::string_view kJunitMark = "<testsuites name=\"orvane-host check\"";

// How many times each name was given so far, in little memory: 64 bits for each name, and a
// count only for the names given more than once, which are few.
class NameCounts {
 public:
  // The times `name` has been given, this one included.
  uint64_t Add(std::string_view name);

 private:
  // Whether the key was not there before.
  bool Insert(uint64_t key);
  void Grow();

  std::vector<uint64_t> slots_;  // open addressing; 0 is an empty slot
  size_t used_ = 0;
  std::unordered_map<uint64_t, uint64_t> repeated_;
};

// The report on a stream that can seek back to its start.
class JunitReport {
 public:
  // Writes the header; `logPath` is the log's as given.
  JunitReport(std::ostream& out, std::string_view logPath, JunitOptions options);

  void Add(const CheckedDocument& checked, size_t record, std::string_view operation);
  // The log could not be read, or not to its end: one test case in error that says why.
  void AddUnreadLog(const std::string& why);
  // A testsuite element of its own after the log's, counted into the report's totals.
  void AppendSuite(std::string suite, uint64_t tests, uint64_t failures);
  // Ends the report and writes the counts into the header.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  struct Counts {
    uint64_t tests = 0, failures = 0, errors = 0;
    double seconds = 0;
  };
  // The report's totals and the log's suite.
  std::string Header(const Counts& all, const Counts& suite) const;
  // A name that stays the document's from run to run: what it is, and a counter among
  // documents alike.
  std::string CaseName(const CheckedDocument& checked, std::string_view operation);
  // The seconds since the last test case, or the start.
  double Lap();
  void AddCase(std::string_view classname, const std::string& name, std::string_view element,
               const std::string& message, std::string_view type, const std::string& text,
               const std::string& output);

  std::ostream& out_;
  JunitOptions options_;
  std::string timestamp_;
  std::string hostname_;
  Counts counts_;
  Counts appended_;
  std::string appendedSuites_;
  size_t headerRoom_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lap_ = start_;
  NameCounts namesGiven_;
};

// The report as a file, put in place whole once the log has been read.
class JunitFile {
 public:
  // `path` is the report's, `logPath` the log's; both UTF-8.
  JunitFile(std::string path, std::string logPath, JunitOptions options);

  // Why the report may not take its path, if it may not (exit 2, before the log is read).
  std::optional<std::string> Refusal() const { return file_.Refusal(logPath_); }
  // Starts the report, or says why it cannot be written.
  std::optional<std::string> Open();
  JunitReport& report() { return *report_; }
  // Ends the report and puts it in place, or says why it could not be written.
  std::optional<std::string> Finish();

 private:
  ReportFile file_;
  std::string logPath_;
  JunitOptions options_;
  std::optional<JunitReport> report_;
};

}  // namespace orvane::host
