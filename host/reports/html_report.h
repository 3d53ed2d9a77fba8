// `receipts --html`: one page of the log's documents drawn as paper, for a person to open
// from a CI job's artifacts. Self-contained and inert: no script, nothing fetched, and a
// Content-Security-Policy that forbids both, whatever a document holds. The page is built for
// finding the fault: a banner that says pass or fail, the documents with findings first, the
// sound ones folded below them (at most a set number drawn, lest a large log's page be too
// heavy to open). It is written as the log is read: the documents with findings go out at
// once, the sound ones wait in a file of their own, and the banner and summary, known only at
// the end, come last in the file and the style sheet shows them on top.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/coverage/coverage.h"
#include "host/receipts/receipt_check.h"
#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_slip.h"
#include "host/reports/report_file.h"

namespace orvane::host {

// What a page of ours holds near its start, by which an earlier page is known to replace.
constexpr std::string_view kPageMark =
    "<meta name=\"generator\" content=\"orvane-host receipts\"/>";
// The sound documents a page draws unless told to draw them all.
constexpr size_t kMostSoundDrawn = 1000;

struct PageOptions {
  std::string logPath;   // as given: the page's title and its metadata
  size_t width = 0;      // the slips' width in characters
  size_t mostSoundDrawn = kMostSoundDrawn;
};

class HtmlReport {
 public:
  HtmlReport(std::ostream& out, PageOptions options);
  ~HtmlReport();
  HtmlReport(const HtmlReport&) = delete;
  HtmlReport& operator=(const HtmlReport&) = delete;

  // Writes the page's head and makes room for the sound documents, or says why it cannot.
  std::optional<std::string> Start();
  void Add(const CheckedDocument& checked, size_t record, std::string_view operation);
  // The log could not be read, or not to its end: the page's top says so and why.
  void Unread(std::string why) { unread_ = std::move(why); }
  // The sound documents, the banner, the summary and the findings by rule; the page's end.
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
  void Draw(std::ostream& out, const CheckedDocument& checked, size_t record,
            std::string_view operation);
  void WriteSound();
  void WriteBanner(const DocumentCount& count);
  void WriteRules();

  std::ostream& out_;
  PageOptions options_;
  std::string made_;  // when the page was made
  std::optional<std::string> unread_;
  uint64_t errors_ = 0;
  uint64_t warnings_ = 0;
  uint64_t faulty_ = 0;
  uint64_t warned_ = 0;  // documents with warnings and no error
  uint64_t sound_ = 0;    // documents without a finding
  uint64_t soundDrawn_ = 0;
  std::map<Rule, RuleTally> rules_;
  const Coverage* coverage_ = nullptr;
  SlipText slip_;
  std::string soundPath_;
  NewFile soundFile_;
  NewFileBuffer soundBuffer_{soundFile_};
  std::ostream soundOut_{&soundBuffer_};
};

// The page as a file, put in place whole once the log has been read.
class HtmlFile {
 public:
  // `path` is the page's; both UTF-8.
  HtmlFile(std::string path, PageOptions options);

  // Why the page may not take its path, if it may not.
  std::optional<std::string> Refusal() const { return file_.Refusal(logPath_); }
  // Starts the page, or says why it cannot be written.
  std::optional<std::string> Open();
  HtmlReport& page() { return *page_; }
  // Puts the finished page in place, or says why it could not.
  std::optional<std::string> Commit() { return file_.Commit(logPath_); }

 private:
  ReportFile file_;
  std::string logPath_;
  PageOptions options_;
  std::optional<HtmlReport> page_;
};

}  // namespace orvane::host
