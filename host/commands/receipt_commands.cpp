#include "host/commands/receipt_commands.h"

#include <optional>

#include "host/commands/arguments.h"
#include "host/commands/command_line.h"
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
  bool htmlAll = false;  // draw every sound document too
  std::string page;      // receipts --html: where the page goes; empty for standard output
  bool strict = false;
  bool requireDocuments = false;  // check: a log without documents fails
  std::string junit;  // check: where the JUnit report goes, if anywhere
  std::string suite;  // check: the JUnit suite's name; the log's path by default
  std::vector<Requirement> requirements;  // check: the scenarios the log must reach
  size_t width = kSlipWidth;
};

// The findings of the documents read so far. Each count has one name, which no other count
// shares: a receipt with an error is a document, an error finding one line about it.
struct Tally {
  DocumentCount count;
  size_t withError = 0;  // documents with at least one error finding
  size_t errors = 0;
  size_t warnings = 0;
  bool documentFailed = false;  // a document has an error (or, strict, a warning)

  void Add(const CheckedDocument& checked, bool strict) {
    size_t documentErrors = 0;
    size_t failing = 0;
    for (const Finding& finding : checked.findings) {
      const bool error = RowOf(finding.rule).severity == Severity::kError;
      ++(error ? errors : warnings);
      documentErrors += error;
      failing += error || strict;
    }
    withError += documentErrors > 0;
    documentFailed = documentFailed || failing > 0;
  }

  std::string Summary() const {
    return "documents read: " + std::to_string(count.documents) +
           ", receipts with an error: " + std::to_string(withError) +
           ", error findings: " + std::to_string(errors) +
           ", warning findings: " + std::to_string(warnings) +
           ", records without a document: " + std::to_string(count.withoutDocument);
  }
};

std::optional<size_t> ParseWidth(const std::string& digits) {
  const std::optional<size_t> width = ParseWholeNumber(digits);
  // Both bounds are allowed, so 1000 passes and 1001 does not. Text that is no number gives the
  // same empty result, which lets the caller answer every case with one message.
  if (!width || *width < kNarrowestSlip || *width > kWidestSlip) return std::nullopt;
  return width;
}

// The value of an option that names something: a word that is no option, lest a forgotten
// value swallow the option after it (`--junit --strict` naming a report "--strict").
std::optional<std::string> NameAfter(const std::vector<std::string>& words, size_t& i) {
  if (i + 1 == words.size() || words[i + 1].empty() || words[i + 1][0] == '-') return std::nullopt;
  return words[++i];
}

// The options of receipts (or, `receipts` false, of check) and one FILE. `--html` takes the
// word after it as the page unless that word is the line's only FILE: `receipts --html FILE`
// writes the page to standard output, as it always has.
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
      request.page = NameAfter(words, i).value_or(request.page);
    } else if (receipts && word == "--html-all") {
      request.htmlAll = true;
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
    } else if (!receipts && word == "--require-documents") {
      request.requireDocuments = true;
    } else if (!receipts && word == "--junit") {
      const std::optional<std::string> report = NameAfter(words, i);
      if (!report) return usage("--junit needs a REPORT file, a name that is no option");
      request.junit = *report;
    } else if (!receipts && word == "--suite") {
      const std::optional<std::string> suite = NameAfter(words, i);
      if (!suite) return usage("--suite needs a NAME, one that is no option");
      request.suite = *suite;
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
  if (!havePath && !request.page.empty()) {
    request.path = std::move(request.page);
    request.page.clear();
    havePath = true;
  }
  if (!havePath) return usage("no file given");
  if (request.html && (request.json || request.follow)) {
    return usage("--html makes one page of the whole file, without --json or --follow");
  }
  if (request.htmlAll && !request.html) return usage("--html-all goes with --html");
  if (request.follow && IsDocumentFile(request.path)) {
    return usage("--follow follows a log, not a document saved on its own");
  }
  if (!request.suite.empty() && request.junit.empty()) {
    return usage("--suite names the suite of a --junit report");
  }
  if (request.suite.empty()) request.suite = request.path;
  return std::nullopt;
}

// Reads the file named, a log or a document on its own, handing each document to the sink.
// A file without a single record of the component's is no log: an error, as for `log`, lest
// a wrong path pass a build.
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
  // Keeps a reference, so the request must outlive the printer.
  explicit ReceiptPrinter(const ReceiptsRequest& request) : request_(request) {}

  void Print(const CheckedDocument& checked, size_t record, std::string_view operation,
             std::ostream& out) {
    if (request_.json) {
      out << DocumentJson(checked, record, operation) << "\n";
      return;
    }
    // Assigning replaces the previous document's text; appending here would print that document
    // again.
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

PageOptions PageOptionsOf(const ReceiptsRequest& request) {
  return {request.path, request.width, request.htmlAll ? SIZE_MAX : kMostSoundDrawn};
}

// Reads the file's documents into the page. A log that cannot be read, or not to its end,
// still makes a page, which says so at its top; the error is the command's.
std::optional<CommandError> DrawPage(const ReceiptsRequest& request, HtmlReport& page,
                                     DocumentCount& count) {
  Coverage coverage;
  page.ShowCoverage(coverage);
  const DocumentSink add = [&](const CheckedDocument& checked, size_t record,
                               std::string_view operation) {
    page.Add(checked, record, operation);
    coverage.AddChecked(checked);
    return true;
  };
  std::optional<ReadError> error = ReadDocuments(request.path, add, count, &coverage);
  if (error) page.Unread(error->message);
  page.Finish(count);
  if (error) return Unreadable(*error);
  return std::nullopt;
}

// receipts --html: the page of all the file's documents, on standard output.
int ShowPage(const ReceiptsRequest& request, std::ostream& out, std::ostream& err) {
  HtmlReport page(out, PageOptionsOf(request));
  if (auto problem = page.Start()) return ReportError({kExitFailure, *problem}, err);
  DocumentCount count;
  const std::optional<CommandError> error = DrawPage(request, page, count);
  if (!out.flush()) return ReportError(OutputFailed(), err);
  return error ? ReportError(*error, err) : kExitSuccess;
}

// receipts FILE --html PAGE: the page as a file, put in place whole, which standard output
// has no part in.
int WritePage(const ReceiptsRequest& request, std::ostream& err) {
  HtmlFile file(request.page, PageOptionsOf(request));
  if (auto refusal = file.Refusal()) return ReportError({kExitUsage, *refusal}, err);
  if (auto problem = file.Open()) return ReportError({kExitFailure, *problem}, err);
  DocumentCount count;
  const std::optional<CommandError> error = DrawPage(request, file.page(), count);
  if (auto problem = file.Commit()) return ReportError({kExitFailure, *problem}, err);
  return error ? ReportError(*error, err) : kExitSuccess;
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
  if (request.html && !request.page.empty()) return WritePage(request, err);
  if (request.html) return ShowPage(request, out, err);
  if (auto error = ReadDocuments(request.path, print, tally.count)) {
    return ReportError(Unreadable(*error), err);
  }
  if (!request.json) out << tally.Summary() << "\n";
  if (!out) return ReportError(OutputFailed(), err);
  return kExitSuccess;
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

// check --require: a line for each scenario the log did not reach (on `out`, while it prints),
// and the requirements as test cases of their own in the report; whether all were met.
bool CheckRequirements(const Coverage& coverage, const std::vector<Requirement>& requirements,
                       std::optional<JunitFile>& report, std::ostream* out) {
  bool met = true;
  for (const Requirement& requirement : requirements) {
    if (RequiredCount(coverage, requirement) > 0) continue;
    if (out != nullptr) *out << UnmetLine(requirement) << "\n";
    met = false;
  }
  if (report) {
    RequirementSuite suite = RequirementCases(coverage, requirements);
    report->report().AppendSuite(std::move(suite.xml), suite.tests, suite.failures);
  }
  return met;
}

// check with --junit: the report does not depend on standard output. Once printing fails,
// printing stops, the log is still read to its end and the report committed, and the exit
// code still says what the documents said; a log that cannot be read leaves a report that
// says so, in place of the last run's.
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
    report.emplace(request.junit, request.path,
                   JunitOptions{request.suite, request.strict, request.requireDocuments,
                                kSlipWidth});
    if (auto refusal = report->Refusal()) return ReportError({kCheckTrouble, *refusal}, err);
    if (auto problem = report->Open()) return ReportError({kCheckTrouble, *problem}, err);
    KeepRunningWhenOutputCloses();
  }
  bool printing = true;
  const DocumentSink print = [&](const CheckedDocument& checked, size_t record,
                                 std::string_view operation) {
    tally.Add(checked, request.strict);
    if (printing) {
      PrintFindings(checked, record, out);
      printing = static_cast<bool>(out);
    }
    if (report) report->report().Add(checked, record, operation);
    if (coverage) coverage->AddChecked(checked);
    return printing || report.has_value();
  };
  const std::optional<ReadError> error =
      ReadDocuments(request.path, print, tally.count, coverage ? &*coverage : nullptr);
  if (printing && !error) out << tally.Summary() << "\n";
  const bool unmet = coverage && !error &&
                     !CheckRequirements(*coverage, request.requirements, report,
                                        printing ? &out : nullptr);
  printing = printing && out.flush();
  if (report) {
    if (error) report->report().AddUnreadLog(error->message);
    if (auto problem = report->Finish()) return ReportError({kCheckTrouble, *problem}, err);
  }
  if (error) return ReportError({kCheckTrouble, error->message}, err);
  if (!printing) {
    ReportError({kCheckTrouble, OutputFailed().message}, err);
    if (!report) return kCheckTrouble;
  }
  const bool noDocuments = tally.count.documents == 0;
  if (noDocuments) err << "orvane-host: no documents in " << request.path << "\n";
  if (tally.documentFailed || unmet || (noDocuments && request.requireDocuments)) {
    return kCheckFound;
  }
  return kCheckClean;
}

}  // namespace orvane::host
