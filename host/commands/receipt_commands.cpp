#include "host/commands/receipt_commands.h"

#include <optional>

#include "host/commands/arguments.h"
#include "host/commands/command_error.h"
#include "host/commands/coverage_command.h"
#include "host/commands/follow_loop.h"
#include "host/commands/standard_stream.h"
#include "host/coverage/coverage.h"
#include "host/coverage/coverage_report.h"
#include "host/logs/log_follow.h"
#include "host/logs/log_stream.h"
#include "host/receipts/receipt_json.h"
#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_slip.h"
#include "host/reports/document_title.h"
#include "host/reports/html_report.h"
#include "host/reports/junit_report.h"
#include "host/reports/requirement_cases.h"

namespace orvane::host {
namespace {

// check's exit codes, as diff and grep have them.
constexpr int kCheckClean = 0;
constexpr int kCheckFound = 1;
constexpr int kCheckTrouble = 2;
constexpr size_t kWidestSlip = 1000;
constexpr char kSlipMargin[] = "  | ";

struct ReceiptsRequest {
  std::string path;
  bool follow = false;
  bool json = false;
  bool html = false;
  bool strict = false;
  std::string junit;  // check: where the JUnit report goes, if anywhere
  std::vector<Requirement> requirements;  // check: the scenarios the log must reach
  size_t width = kSlipWidth;
};

// The findings of the documents read so far.
struct Tally {
  DocumentCount count;
  size_t errors = 0;
  size_t warnings = 0;
  bool documentFailed = false;  // a document has an error (or, strict, a warning)

  void Add(const CheckedDocument& checked, bool strict) {
    size_t documentErrors = 0;
    for (const Finding& finding : checked.findings) {
      const bool error = RowOf(finding.rule).severity == Severity::kError;
      ++(error ? errors : warnings);
      documentErrors += error || strict;
    }
    documentFailed = documentFailed || documentErrors > 0;
  }

  std::string Summary() const {
    return "documents read: " + std::to_string(count.documents) +
           ", errors: " + std::to_string(errors) + ", warnings: " + std::to_string(warnings) +
           ", records without a document: " + std::to_string(count.withoutDocument);
  }
};

std::optional<size_t> ParseWidth(const std::string& digits) {
  const std::optional<size_t> width = ParseWholeNumber(digits);
  if (!width || *width < kNarrowestSlip || *width > kWidestSlip) return std::nullopt;
  return width;
}

// The options of receipts (or, `receipts` false, of check) and one FILE.
std::optional<CommandError> ParseRequest(const std::vector<std::string>& words,
                                         const std::string& command, bool receipts,
                                         ReceiptsRequest& request) {
  const auto usage = [&command](const std::string& why) {
    return CommandError{kExitUsage, why + " (see orvane-host " + command + " --help)"};
  };
  bool havePath = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (receipts && word == "--follow") {
      request.follow = true;
    } else if (receipts && word == "--json") {
      request.json = true;
    } else if (receipts && word == "--html") {
      request.html = true;
    } else if (receipts && word == "--width") {
      const std::optional<size_t> width =
          i + 1 < words.size() ? ParseWidth(words[++i]) : std::nullopt;
      if (!width) {
        return usage("--width takes a number of characters from " +
                     std::to_string(kNarrowestSlip) + " to " + std::to_string(kWidestSlip));
      }
      request.width = *width;
    } else if (!receipts && word == "--strict") {
      request.strict = true;
    } else if (!receipts && word == "--junit") {
      if (i + 1 == words.size() || words[i + 1].empty()) return usage("--junit needs a REPORT file");
      request.junit = words[++i];
    } else if (!receipts && word == "--require") {
      if (auto error = TakeRequirement(words, i, request.requirements)) return error;
    } else if (word.size() > 1 && word[0] == '-') {
      return usage("unknown option " + word + " for " + command);
    } else if (havePath) {
      return usage(SecondPathRefused("file", request.path, word));
    } else {
      request.path = word;
      havePath = true;
    }
  }
  if (!havePath) return usage("no file given");
  if (request.html && (request.json || request.follow)) {
    return usage("--html makes one page of the whole file, without --json or --follow");
  }
  if (request.follow && IsDocumentFile(request.path)) {
    return usage("--follow follows a log, not a document saved on its own");
  }
  return std::nullopt;
}

// Reads the file named, a log or a document on its own, handing each document to the sink.
// A file without a single record of the component's is no log: an error, as for `log`, lest
// a wrong path pass a build. With `coverage`, each record's operation is counted into it (its
// documents by the sink).
std::optional<ReadError> ReadDocuments(const std::string& path, const DocumentSink& sink,
                                       DocumentCount& count, Coverage* coverage = nullptr) {
  if (IsDocumentFile(path)) return ReadDocumentFile(path, sink, count);
  StreamOptions options;
  options.passOverTooLarge = true;  // a record too large is its finding, then the next
  RecordSink records = CheckedRecords(sink, count);
  if (coverage != nullptr) records = CountingRecords(*coverage, std::move(records));
  return ReadLogRecords(path, records, options);
}

void PrintFindings(const CheckedDocument& checked, size_t record, std::ostream& out) {
  for (const Finding& finding : checked.findings) out << FindingLine(record, finding) << "\n";
}

// Documents as `receipts` shows them, each in one piece of output: a line naming the
// record, the slip behind a margin (nothing of the document starts a line of its own), and
// the findings. The slip's and the output's memory serve one document after another.
class ReceiptPrinter {
 public:
  explicit ReceiptPrinter(const ReceiptsRequest& request) : request_(request) {}

  void Print(const CheckedDocument& checked, size_t record, std::string_view operation,
             std::ostream& out) {
    if (request_.json) {
      out << DocumentJson(checked, record, operation) << "\n";
      return;
    }
    text_.assign("record ").append(std::to_string(record)).append(": ");
    text_.append(operation.empty() ? std::string_view("a document on its own") : operation);
    text_ += '\n';
    slip_.Lay(checked, request_.width, kSlipMargin);
    text_.append(slip_.Printed());
    for (const Finding& finding : checked.findings) {
      text_.append(FindingLine(record, finding)) += '\n';
    }
    out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  }

 private:
  const ReceiptsRequest& request_;
  SlipText slip_;
  std::string text_;
};

// receipts --html: the page of all the file's documents.
int ShowPage(const ReceiptsRequest& request, std::ostream& out, std::ostream& err) {
  HtmlReport page(out, FileName(request.path), request.width);
  DocumentCount count;
  Coverage coverage;
  page.ShowCoverage(coverage);
  const DocumentSink add = [&](const CheckedDocument& checked, size_t record,
                               std::string_view operation) {
    page.Add(checked, record, operation);
    coverage.AddChecked(checked);
    return static_cast<bool>(out);
  };
  if (auto error = ReadDocuments(request.path, add, count, &coverage)) {
    return ReportError(Unreadable(*error), err);
  }
  page.Finish(count);
  if (!out.flush()) return ReportError(OutputFailed(), err);
  return kExitSuccess;
}

int ShowReceipts(const ReceiptsRequest& request, Tally& tally, std::ostream& out,
                 std::ostream& err) {
  if (request.json || request.html) WriteAsData(out);
  ReceiptPrinter printer(request);
  const DocumentSink print = [&](const CheckedDocument& checked, size_t record,
                                 std::string_view operation) {
    tally.Add(checked, false);
    printer.Print(checked, record, operation, out);
    return static_cast<bool>(out);
  };
  if (request.follow) {
    FollowOptions options;
    std::ostream& notes = request.json ? err : out;  // the JSON lines stay JSON
    options.note = [&notes](const std::string& note) { notes << note << "\n"; };
    options.passOverTooLarge = true;
    LogFollower follower(request.path, options, CheckedRecords(print, tally.count));
    return FollowUntilInterrupted(follower, out, err);
  }
  if (request.html) return ShowPage(request, out, err);
  if (auto error = ReadDocuments(request.path, print, tally.count)) {
    return ReportError(Unreadable(*error), err);
  }
  if (!request.json) out << tally.Summary() << "\n";
  if (!out) return ReportError(OutputFailed(), err);
  return kExitSuccess;
}

// check --require: a line for each scenario the log did not reach, and the requirements as
// test cases of their own in the report; whether all were met.
bool CheckRequirements(const Coverage& coverage, const std::vector<Requirement>& requirements,
                       std::optional<JunitFile>& report, std::ostream& out) {
  bool met = true;
  for (const Requirement& requirement : requirements) {
    if (RequiredCount(coverage, requirement) > 0) continue;
    out << UnmetLine(requirement) << "\n";
    met = false;
  }
  if (report) {
    RequirementSuite suite = RequirementCases(coverage, requirements);
    report->AppendSuite(std::move(suite.xml), suite.tests, suite.failures);
  }
  return met;
}

}  // namespace

int RunReceipts(const std::vector<std::string>& arguments, std::ostream& out,
                std::ostream& err) {
  ReceiptsRequest request;
  if (auto error = ParseRequest(arguments, "receipts", true, request)) {
    return ReportError(*error, err);
  }
  Tally tally;
  return ShowReceipts(request, tally, out, err);
}

int RunOpenedFile(const std::string& path, std::ostream& out, std::ostream& err) {
  ReceiptsRequest request;
  request.path = path;
  Tally tally;
  if (ShowReceipts(request, tally, out, err) != kExitSuccess) return kCheckTrouble;
  if (!out.flush()) return ReportError({kCheckTrouble, OutputFailed().message}, err);
  return tally.documentFailed ? kCheckFound : kCheckClean;
}

int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  ReceiptsRequest request;
  if (auto error = ParseRequest(arguments, "check", false, request)) {
    return ReportError(*error, err);
  }
  Tally tally;
  // Counted only for requirements: check alone keeps its pace.
  std::optional<Coverage> coverage;
  if (!request.requirements.empty()) coverage.emplace();
  std::optional<JunitFile> report;
  if (!request.junit.empty()) {
    report.emplace(request.junit, request.path, JunitOptions{request.strict, kSlipWidth});
    if (auto problem = report->Open()) return ReportError({kCheckTrouble, *problem}, err);
  }
  const DocumentSink print = [&](const CheckedDocument& checked, size_t record,
                                 std::string_view operation) {
    tally.Add(checked, request.strict);
    PrintFindings(checked, record, out);
    if (report) report->Add(checked, record, operation);
    if (coverage) coverage->AddChecked(checked);
    return static_cast<bool>(out);
  };
  if (auto error = ReadDocuments(request.path, print, tally.count,
                                 coverage ? &*coverage : nullptr)) {
    return ReportError({kCheckTrouble, error->message}, err);
  }
  out << tally.Summary() << "\n";
  const bool unmet = coverage && !CheckRequirements(*coverage, request.requirements, report, out);
  if (!out.flush()) return ReportError({kCheckTrouble, OutputFailed().message}, err);
  if (report) {
    if (auto problem = report->Finish()) return ReportError({kCheckTrouble, *problem}, err);
  }
  return tally.documentFailed || unmet ? kCheckFound : kCheckClean;
}

}  // namespace orvane::host
