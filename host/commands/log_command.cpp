#include "host/commands/log_command.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "host/commands/command_error.h"
#include "host/commands/command_line.h"
#include "host/logs/files.h"
#include "host/logs/log_follow.h"
#include "host/logs/log_records.h"

namespace orvane::host {
namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(100);

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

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
  bool havePath = false;
  for (const std::string& word : words) {
    if (word == "--xml") {
      request.options.view.xml = true;
    } else if (word == "--follow") {
      request.follow = true;
    } else if (word == "--from-end") {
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
  if (request.options.fromEnd && !request.follow) return usage("--from-end needs --follow");
  return std::nullopt;
}

// The columns to lay documents out in: COLUMNS when it holds a width, as other tools take it,
// else the terminal's; 0 when neither says.
size_t OutputColumns() {
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long width = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && width > 0) return static_cast<size_t>(width);
  }
  return TerminalColumns();
}

// `log FILE`: the file's records, then their count.
int PrintLogFile(const std::string& path, const LogView& view, std::ostream& out,
                 std::ostream& err) {
  std::string bytes;
  if (auto error = ReadFileBytes(path, bytes)) return ReportError(Unreadable(*error), err);
  const std::vector<LogRecord> records = ParseLog(bytes);
  const bool hasRecord = std::any_of(records.begin(), records.end(), [](const LogRecord& record) {
    return !record.header.empty();
  });
  if (!bytes.empty() && !hasRecord) {
    return ReportError({kExitFailure, path + " holds no log records"}, err);
  }
  PrintLogRecords(records, view, out);
  return kExitSuccess;
}

// `log --follow FILE`: follows until Ctrl+C, which ends it with exit code 0.
int FollowLogFile(const std::string& path, const FollowOptions& options, std::ostream& out,
                  std::ostream& err) {
  std::signal(SIGINT, OnInterrupt);
  LogFollower follower(path, options, out);
  while (!interrupted) {
    if (auto error = follower.Look(LogFollower::Clock::now())) {
      return ReportError(Unreadable(*error), err);
    }
    out.flush();
    // On Windows a closed pipe only fails the writes: there is no one left to print for.
    if (!out) return ReportError({kExitFailure, "cannot write the output"}, err);
    std::this_thread::sleep_for(kLookInterval);
  }
  return kExitSuccess;
}

}  // namespace

int RunLog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  LogRequest request;
  if (auto error = ParseRequest(arguments, request)) return ReportError(*error, err);
  if (request.options.view.xml) request.options.view.width = OutputColumns();
  if (request.follow) return FollowLogFile(request.path, request.options, out, err);
  return PrintLogFile(request.path, request.options.view, out, err);
}

}  // namespace orvane::host
