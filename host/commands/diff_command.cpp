/*
 * Reads two sides and the options from the command's words, then lets CompareRuns hand over the
 * differences through a sink that prints them one by one. The summary and the verdict come from
 * the count that the same comparison fills. Trouble on the way gives 2, which keeps it apart from
 * runs that merely differ.
 */
#include "host/commands/diff_command.h"

#include <optional>

#include "host/commands/command_error.h"
#include "host/commands/standard_stream.h"
#include "host/comparison/run_comparison.h"

namespace orvane::host {
namespace {

// diff's exit codes, as diff(1) has them.
constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

struct DiffRequest {
  ComparisonRequest comparison;
  bool json = false;
};

std::optional<CommandError> ParseDiff(const std::vector<std::string>& words, DiffRequest& request) {
  const auto usage = [](const std::string& why) {
    return CommandError{kExitUsage, why + " (see orvane-host diff --help)"};
  };
  std::vector<std::string> sides;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--json") {
      request.json = true;
    } else if (word == "--ignore") {
      // The next word is taken as the name whatever it looks like: "--ignore --json" ignores an
      // attribute called --json and leaves the output as text.
      if (i + 1 == words.size() || words[i + 1].empty()) {
        return usage("--ignore takes the name of an attribute");
      }
      request.comparison.ignored.Add(words[++i]);
    } else if (word.size() > 1 && word[0] == '-') {
      return usage("unknown option " + word + " for diff");
    } else {
      sides.push_back(word);
    }
  }
  if (sides.size() != 2) return usage("diff compares two runs: EXPECTED and ACTUAL");
  request.comparison.expected = sides[0];
  request.comparison.actual = sides[1];
  return std::nullopt;
}

}  // namespace

int RunDiff(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  DiffRequest request;
  if (auto error = ParseDiff(arguments, request)) return ReportError(*error, err);
  if (request.json) WriteAsData(out);
  ComparisonCount count;
  const DifferenceSink print = [&](const DocumentPair& pair, const Difference& difference) {
    out << (request.json ? DifferenceJson(pair, difference) : DifferenceLine(pair, difference))
        << "\n";
    // False once a write has failed; the flush below then fails too, so a failed output ends in 2.
    return static_cast<bool>(out);
  };
  if (auto error = CompareRuns(request.comparison, print, count)) {
    // Differences printed before the error stay in the output, so only the exit code tells that
    // the list is not whole.
    return ReportError({kTrouble, error->message}, err);
  }
  // Notes go to the error stream, so that standard output holds nothing but differences and the
  // summary.
  for (const std::string& note : count.InOrderNotes()) err << "orvane-host: " << note << "\n";
  out << (request.json ? count.SummaryJson() : count.Summary()) << "\n";
  if (!out.flush()) return ReportError({kTrouble, OutputFailed().message}, err);
  return count.Same() ? kSame : kDiffer;
}

}  // namespace orvane::host
