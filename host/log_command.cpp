/*
 * Turns the words after `log` into a request and hands it to one of two readers: FollowLogFile,
 * which keeps watching, or PrintLogFile, which prints what is there. A usage error is reported
 * before either of them touches the file.
 */
#include "host/log_command.h"

#include <cstdlib>
#include <optional>

#include "host/command_error.h"
#include "host/command_line.h"
#include "host/log_follow.h"
#include "host/log_records.h"

namespace orvane::host {
namespace {

struct LogRequest {
  std::string path;
  bool follow = false;
  FollowOptions options;
};

std::optional<CommandError> ParseRequest(const std::vector<std::string>& words,
                                         LogRequest& request) {
  const auto usage = [](const std::string& why) {
    return CommandError{kExitUsage, why + " (see orvane-host log --help)"};
  };
  // A flag rather than a test for an empty path, so an empty word counts as the file given and a
  // second one is refused.
  bool havePath = false;
  for (const std::string& word : words) {
    if (word == "--xml") {
      request.options.view.xml = true;
    } else if (word == "--follow") {
      request.follow = true;
    } else if (word == "--from-end") {
      // A lone "-" is one character long, so it falls through and is taken as a path.
      request.options.fromEnd = true;
    } else if (word.size() > 1 && word[0] == '-') {
      return usage("unknown option " + word + " for log");
    } else if (havePath) {
      return usage("more than one log file given");
    } else {
      request.path = word;
      havePath = true;
    }
  }
  if (!havePath) return usage("no log file given");
  // Checked after the loop, so the two options may come in either order.
  if (request.options.fromEnd && !request.follow) return usage("--from-end needs --follow");
  return std::nullopt;
}

// The columns to lay documents out in: COLUMNS when it holds a width, as other tools take it,
// else the terminal's; 0 when neither says.
size_t OutputColumns() {
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long width = std::strtol(columns, &end, 10);
    // "80" is taken. "80x" stops at the x, an empty value has no digits, and "0" or "-5" is no
    // width, so these fall through to the terminal.
    if (end != columns && *end == '\0' && width > 0) return static_cast<size_t>(width);
  }
  return TerminalColumns();
}

}  // namespace

int RunLog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  LogRequest request;
  if (auto error = ParseRequest(arguments, request)) return ReportError(*error, err);
  // The width is looked up just for the XML view; otherwise it keeps its default.
  if (request.options.view.xml) request.options.view.width = OutputColumns();
  if (request.follow) return FollowLogFile(request.path, request.options, out, err);
  return PrintLogFile(request.path, request.options.view, out, err);
}

}  // namespace orvane::host
