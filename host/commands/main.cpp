// orvane-host: plays the platform against a component library from the command line.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/call_command.h"
#include "host/commands/command_error.h"
#include "host/commands/command_line.h"
#include "host/commands/component_run.h"
#include "host/commands/coverage_command.h"
#include "host/commands/demo_command.h"
#include "host/commands/diff_command.h"
#include "host/commands/info.h"
#include "host/commands/log_command.h"
#include "host/commands/receipt_commands.h"
#include "host/commands/standard_stream.h"
#include "host/logs/log_stream.h"

namespace {

using namespace orvane::host;

constexpr char kUsageHead[] =
    "usage: orvane-host COMMAND ARGUMENTS   (orvane-host COMMAND --help: one command in full)\n"
    "       orvane-host FILE      a log or a document: its receipts, then check's summary, and\n"
    "                             check's exit status (a log dropped on the program)\n"
    "       orvane-host --version  the version of the tool and the component\n"
    "A path with a space goes in quotes: \"C:\\Temp\\Логи кассы\\kkt.log\".\n"
    "commands:\n";
constexpr char kUsageTail[] =
    "\nexit status, in short: 0 all is well (no faulty receipt, the runs are the same); 1 a\n"
    "receipt has an error (check), the runs differ (diff), or the work failed (a library, a\n"
    "file, the component; log and receipts: a file that cannot be read); 2 a wrong command\n"
    "line, or (check, diff) a file that cannot be read. Each command above says its own.\n";

// The tool and the component it ships with have one version.
constexpr char kVersion[] = "orvane-host " ORVANE_COMPONENT_VERSION "\n";

// Standard error goes out at once, each line as it is written.
struct StandardStreams {
  // The buffers stand before the streams because members are built in order and destroyed in
  // reverse: each stream gets a buffer that already exists and that outlives it.
  StandardStreamBuffer outBuffer{StandardStream::kOutput};
  StandardStreamBuffer errBuffer{StandardStream::kError};
  std::ostream out{&outBuffer};
  std::ostream err{&errBuffer};
  StandardStreams() { err.setf(std::ios::unitbuf); }
};

// A usage or the version, written whole or failed with one line.
int PrintText(const std::string& text, StandardStreams& streams) {
  streams.out << text;
  return streams.out.flush() ? kExitSuccess : ReportError(OutputFailed(), streams.err);
}

struct Command {
  const char* name;
  const char* summary;  // what it does, for the general help
  const char* usage;
  size_t fewestArguments;
  size_t mostArguments;
  bool namesLibrary;  // the first argument is the library to load
  int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};

int RunInfo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  return PrintInfo(arguments[0], out, err);
}

// The largest size_t, which no number of arguments can exceed.
constexpr size_t kAny = SIZE_MAX;

constexpr Command kCommands[] = {
    {"info", "describe the component", kInfoUsage, 1, 1, true, RunInfo},
    {"call", "call one method", kCallUsage, 2, kAny, true, RunCall},
    {"demo", "run a cashier's session", kDemoUsage, 1, 2, true, RunDemo},
    {"log", "print a log's records", kLogUsage, 1, 5, false, RunLog},
    {"receipts", "draw the receipts as a register prints them", kReceiptsUsage, 1, kAny, false,
     RunReceipts},
    {"check", "name what a register would refuse: the step that fails a build", kCheckUsage, 1,
     kAny, false, RunCheck},
    {"diff", "compare two runs' receipts", kDiffUsage, 2, kAny, false, RunDiff},
    {"coverage", "count what a run's receipts reached, and gate on it", kCoverageUsage, 1, kAny,
     false, RunCoverage},
};

// Whether a line of a usage starts what the general help shows of it: an option, a list of
// what a placeholder (ARGUMENT) may be, the exit status or an example. The lines before the
// first of them describe the command; a line indented deeper than two spaces continues one.
bool StartsReference(std::string_view line) {
  const std::string_view item = line.substr(std::min<size_t>(2, line.size()));
  const auto capital = [&item](size_t at) {
    return at < item.size() && item[at] >= 'A' && item[at] <= 'Z';
  };
  return item.rfind("-", 0) == 0 || item.rfind("exit status:", 0) == 0 ||
         item.rfind("example:", 0) == 0 || (capital(0) && capital(1));
}

// A command's usage as the general help shows it: its synopsis and summary, then its
// options, exit status and example, without the paragraph that describes it.
std::string Overview(const Command& command) {
  constexpr std::string_view kSynopsisStart = "usage: orvane-host ";
  std::string_view rest = command.usage;
  std::string shown;
  bool reference = false;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end);
    if (line.compare(0, kSynopsisStart.size(), kSynopsisStart) == 0) {
      shown.append("  ").append(line.substr(kSynopsisStart.size()));
      shown.append("      ").append(command.summary) += '\n';
      continue;
    }
    reference = reference || StartsReference(line);
    if (reference) shown.append("    ").append(line);
  }
  return shown;
}

std::string GeneralUsage() {
  std::string usage = kUsageHead;
  for (const Command& command : kCommands) usage += Overview(command);
  return usage + kUsageTail;
}

bool AsksForHelp(const std::vector<std::string>& words) {
  // Looks at each word, not just the first, so an argument of call spelled exactly --help or -h
  // shows the usage instead of reaching the method.
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return word == "--help" || word == "-h"; });
}

int UsageError(const std::string& message, std::ostream& err) {
  return ReportError({kExitUsage, message}, err);
}

bool IsPlainFile(const std::string& path) {
  std::error_code status;
  return std::filesystem::is_regular_file(std::filesystem::u8path(path), status);
}

// A console of the program's own closes with it: what it printed stays until a key.
void KeepWindowUntilKey(StandardStreams& streams) {
  streams.out.flush();
  streams.err << "\nPress any key to close this window.\n";
  WaitForKey();
}

int Run(const std::vector<std::string>& words, StandardStreams& streams, bool ownConsole) {
  std::ostream& out = streams.out;
  std::ostream& err = streams.err;
  SetLogNotes([&err](const std::string& note) { err << "orvane-host: " << note << "\n"; });
  if (words.size() < 2) {
    // Double-clicked: the window shows what the program does before it closes.
    if (ownConsole) PrintText(GeneralUsage(), streams);
    return UsageError("no command given (try orvane-host --help)", err);
  }
  const std::string& name = words[1];
  if (name == "--help" || name == "-h") return PrintText(GeneralUsage(), streams);
  if (name == "--version") return PrintText(kVersion, streams);
  std::vector<std::string> arguments(words.begin() + 2, words.end());
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    if (AsksForHelp(arguments)) return PrintText(command.usage, streams);
    if (arguments.size() < command.fewestArguments || arguments.size() > command.mostArguments) {
      return UsageError("wrong number of arguments for " + name + " (see orvane-host " + name +
                            " --help)",
                        err);
    }
    if (command.namesLibrary) {
      if (auto error = LibraryToLoad(arguments[0])) return ReportError(*error, err);
    }
    const int code = command.run(arguments, out, err);
    if (!out.flush() && code == kExitSuccess) return ReportError(OutputFailed(), err);
    return code;
  }
  if (arguments.empty() && IsPlainFile(name)) return RunOpenedFile(name, out, err);
  return UsageError(
      "unknown command " + name + ", nor a file of that name (try orvane-host --help)", err);
}

}  // namespace

int main(int argc, char** argv) {
  StandardStreams streams;
  const bool ownConsole = ConsoleIsOwn();
  const int code = Run(Utf8Arguments(argc, argv), streams, ownConsole);
  if (ownConsole) KeepWindowUntilKey(streams);
  return code;
}
