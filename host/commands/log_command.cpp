/*
 * Turns the words after `log` into a request, then either reads the file once or follows it,
 * writing to `out` as records come. Both ways hand the reader a callback that prints one record
 * and returns whether `out` still works, so a failed output ends the reading. RunLog completes the
 * view after parsing and before any reading, since the callbacks print with it. Failures go
 * through ReportError, whose result is the exit code.
 */
#include "host/commands/log_command.h"

#include <cstdlib>
#include <optional>

#include "host/commands/arguments.h"
#include "host/commands/command_error.h"
#include "host/commands/command_line.h"
#include "host/commands/follow_loop.h"
#include "host/logs/log_follow.h"
#include "host/logs/log_records.h"
#include "host/logs/log_stream.h"

namespace orvane::host {
namespace {

struct LogRequest {
  std::string path;
  bool follow = false;
  bool fromEnd = false;
  // Empty when `--last` was not given; its presence, not its value, picks the reader and the
  // numbering.
  std::optional<size_t> last;
  LogView view;
};

std::optional<CommandError> ParseRequest(const std::vector<std::string>& words,
                                         LogRequest& request) {
  const auto usage = [](const std::string& why) {
    return CommandError{kExitUsage, why + " (see orvane-host log --help)"};
  };
  // Kept apart from `path`, since an empty word is also taken as the path and must still count as
  // one.
  bool havePath = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--xml") {
      request.view.xml = true;
    } else if (word == "--follow") {
      request.follow = true;
    } else if (word == "--from-end") {
      request.fromEnd = true;
    } else if (word == "--last") {
      if (i + 1 == words.size()) return usage("--last needs a number of records");
      // Steps over the value, so the loop does not take it for the file: in `--last 3 kkt.log` the
      // 3 is consumed here and kkt.log becomes the path.
      request.last = ParseWholeNumber(words[++i]);
      if (!request.last) return usage("--last takes a whole number, not " + words[i]);
    } else if (word.size() > 1 && word[0] == '-') {
      return usage("unknown option " + word + " for log");
    } else if (havePath) {
      return usage(SecondPathRefused("log file", request.path, word));
    } else {
      request.path = word;
      havePath = true;
    }
  }
  if (!havePath) return usage("no log file given");
  // These pairs are checked after the loop, so the order of the options does not matter.
  if (request.fromEnd && !request.follow) return usage("--from-end needs --follow");
  if (request.last && request.follow) return usage("--last does not go with --follow");
  return std::nullopt;
}

// The columns to lay documents out in: COLUMNS when it holds a width, as other tools take it,
// else the terminal's; 0 when neither says.
size_t OutputColumns() {
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long width = std::strtol(columns, &end, 10);
    // The whole value must be a positive number: "120" gives 120, while "", "80x" and "0" fall
    // back to the terminal.
    if (end != columns && *end == '\0' && width > 0) return static_cast<size_t>(width);
  }
  return TerminalColumns();
}

// `log FILE` and `log --last N FILE`: the records as they are read, then their count. Text
// before the first record waits for one: a file of text alone is refused unprinted.
int PrintLogFile(const LogRequest& request, std::ostream& out, std::ostream& err) {
  size_t count = 0;
  std::optional<LogRecord> leadingText;
  const RecordSink print = [&](const LogRecord& record, size_t number) {
    // Number 0 marks text that belongs to no record. It is held, not printed, until a record
    // arrives, and is never counted: text, then records 1 and 2, ends with a count of 2.
    if (number == 0 && count == 0) {
      leadingText = record;
      return true;
    }
    if (leadingText) PrintLogRecord(*leadingText, 0, request.view, out);
    leadingText.reset();
    if (number > 0) ++count;
    PrintLogRecord(record, number, request.view, out);
    return static_cast<bool>(out);
  };
  const auto error = request.last
                         ? ReadLastLogRecords(request.path, *request.last, print)
                         : ReadLogRecords(request.path, print);
  // Tested before the output, so a read error is the one reported when both failed.
  if (error) return ReportError(Unreadable(*error), err);
  if (!out) return ReportError(OutputFailed(), err);
  PrintRecordCount(count, out);
  return kExitSuccess;
}

// `log --follow FILE`: follows until Ctrl+C, which ends it with exit code 0.
int FollowLogFile(const LogRequest& request, std::ostream& out, std::ostream& err) {
  FollowOptions options;
  options.fromEnd = request.fromEnd;
  // Notes share `out` with the records, so they appear in sequence with them.
  options.note = [&out](const std::string& note) { out << note << "\n"; };
  LogFollower follower(request.path, options, [&](const LogRecord& record, size_t number) {
    PrintLogRecord(record, number, request.view, out);
    return static_cast<bool>(out);
  });
  return FollowUntilInterrupted(follower, out, err);
}

}  // namespace

int RunLog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  LogRequest request;
  if (auto error = ParseRequest(arguments, request)) return ReportError(*error, err);
  if (request.view.xml) request.view.width = OutputColumns();
  // PrintLogFile passes `last` to the reader that numbers this way, so both must depend on the
  // same field.
  request.view.numberedFromEnd = request.last.has_value();
  if (request.follow) return FollowLogFile(request, out, err);
  return PrintLogFile(request, out, err);
}

}  // namespace orvane::host
