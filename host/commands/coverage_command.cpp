/*
 * Turns the command's words into a request, counts the documents of the named file into one
 * Coverage, writes that as JSON or as tables, and derives the exit code from the same counts.
 * Parsing ends before the file is opened, so a wrong command line yields no report. The report
 * goes out before the requirements are judged, so a run that misses one still shows what it
 * reached.
 */
#include "host/commands/coverage_command.h"

#include <optional>

#include "host/commands/command_error.h"
#include "host/coverage/coverage.h"
#include "host/coverage/coverage_report.h"
#include "host/receipts/receipt_records.h"

namespace orvane::host {
namespace {

// As check's: 1 a scenario required is missing, 2 the file or the command line is wrong.
constexpr int kRequirementMissing = 1;
constexpr int kCoverageTrouble = 2;

struct CoverageRequest {
  std::string path;
  bool json = false;
  std::vector<Requirement> requirements;
};

std::optional<CommandError> ParseCoverageRequest(const std::vector<std::string>& words,
                                                 CoverageRequest& request) {
  const auto usage = [](const std::string& why) {
    return CommandError{kExitUsage, why + " (see orvane-host coverage --help)"};
  };
  // Kept apart from request.path because an empty word is taken as a path too, and a second file
  // after it must still be refused.
  bool havePath = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--json") {
      request.json = true;
    } else if (word == "--require") {
      // TakeRequirement moves i onto the value and the loop's ++i then passes it: with --require
      // at 0 and its value at 1, the next word looked at is 2.
      if (auto error = TakeRequirement(words, i, request.requirements)) return error;
    } else if (word.size() > 1 && word[0] == '-') {
      // A lone "-" is one character long, so it does not end here but is taken as the file's name.
      return usage("unknown option " + word + " for coverage");
    } else if (havePath) {
      return usage("more than one file given");
    } else {
      request.path = word;
      havePath = true;
    }
  }
  if (!havePath) return usage("no file given");
  return std::nullopt;
}

// Counts the file named, a log or a document on its own, into `coverage`.
std::optional<ReadError> CountDocuments(const std::string& path, Coverage& coverage) {
  if (IsDocumentFile(path)) {
    DocumentCount count;
    const DocumentSink add = [&](const CheckedDocument& checked, size_t, std::string_view) {
      coverage.AddChecked(checked);
      return true;
    };
    return ReadDocumentFile(path, add, count);
  }
  StreamOptions options;
  options.passOverTooLarge = true;  // a record too large is counted as unread, then the next
  return ReadLogRecords(path, CoverageRecords(coverage), options);
}

}  // namespace

std::optional<CommandError> TakeRequirement(const std::vector<std::string>& words, size_t& at,
                                            std::vector<Requirement>& requirements) {
  // Tested before ++at below, which would otherwise index past the last word.
  if (at + 1 == words.size()) {
    return CommandError{kExitUsage, "--require needs NAME=VALUE (see orvane-host coverage --help)"};
  }
  std::string why;
  const std::optional<Requirement> requirement = ParseRequirement(words[++at], why);
  if (!requirement) return CommandError{kExitUsage, why};
  requirements.push_back(*requirement);
  return std::nullopt;
}

int RunCoverage(const std::vector<std::string>& arguments, std::ostream& out,
                std::ostream& err) {
  CoverageRequest request;
  if (auto error = ParseCoverageRequest(arguments, request)) return ReportError(*error, err);
  Coverage coverage;
  if (auto error = CountDocuments(request.path, coverage)) {
    // Only the message is kept: the code becomes 2, so that 1 keeps meaning a missed requirement.
    return ReportError({kCoverageTrouble, error->message}, err);
  }
  // The log is named by its path as given, as the reports name it.
  if (request.json) {
    out << CoverageJson(coverage, request.path, request.requirements) << "\n";
  } else {
    PrintCoverage(coverage, request.path, request.requirements, out);
  }
  // Output that could not be written gives 2 even when a requirement is missed as well, since the
  // loop below is not reached.
  if (!out.flush()) return ReportError({kCoverageTrouble, OutputFailed().message}, err);
  for (const Requirement& requirement : request.requirements) {
    if (RequiredCount(coverage, requirement) == 0) return kRequirementMissing;
  }
  return kExitSuccess;
}

}  // namespace orvane::host
