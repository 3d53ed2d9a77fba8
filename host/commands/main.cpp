// orvane-host: plays the platform against a component library from the command line.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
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

namespace {

using namespace orvane::host;

constexpr char kUsage[] =
    "usage: orvane-host COMMAND ARGUMENTS   (orvane-host COMMAND --help for one command)\n"
    "  info LIBRARY                                              describe the component\n"
    "  call LIBRARY [--set NAME=VALUE ...] METHOD [ARGUMENT ...]  call one method\n"
    "  demo LIBRARY [FOLDER]                                     run a cashier's session\n"
    "  log [--xml] [--last N | --follow [--from-end]] FILE       print a log's records\n"
    "  diff EXPECTED ACTUAL [--ignore NAME]... [--json]          compare two runs' receipts\n"
    "  coverage [--require NAME=VALUE]... [--json] FILE          what a run's receipts reached\n"
    "  --version                                                 the version (tool and component)\n"
    "ARGUMENT and VALUE: s:TEXT | f:PATH | b:true | b:false | i:NUMBER | empty\n"
    "exit codes: 0 done, 1 failed (library, file or component), 2 wrong command line\n";

// The tool and the component it ships with have one version.
constexpr char kVersion[] = "orvane-host " ORVANE_COMPONENT_VERSION "\n";

// Standard error goes out at once, each line as it is written.
struct StandardStreams {
  StandardStreamBuffer outBuffer{StandardStream::kOutput};
  StandardStreamBuffer errBuffer{StandardStream::kError};
  std::ostream out{&outBuffer};
  std::ostream err{&errBuffer};
  StandardStreams() { err.setf(std::ios::unitbuf); }
};

// A usage or the version, written whole or failed with one line.
int PrintText(const char* text, StandardStreams& streams) {
  streams.out << text;
  return streams.out.flush() ? kExitSuccess : ReportError(OutputFailed(), streams.err);
}

struct Command {
  const char* name;
  const char* usage;
  size_t fewestArguments;
  size_t mostArguments;
  bool namesLibrary;  // the first argument is the library to load
  int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};

int RunInfo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  return PrintInfo(arguments[0], out, err);
}

constexpr size_t kAny = SIZE_MAX;

constexpr Command kCommands[] = {
    {"info", kInfoUsage, 1, 1, true, RunInfo},
    {"call", kCallUsage, 2, kAny, true, RunCall},
    {"demo", kDemoUsage, 1, 2, true, RunDemo},
    {"log", kLogUsage, 1, 5, false, RunLog},
    {"receipts", kReceiptsUsage, 1, 5, false, RunReceipts},
    {"check", kCheckUsage, 1, kAny, false, RunCheck},
    {"diff", kDiffUsage, 2, kAny, false, RunDiff},
    {"coverage", kCoverageUsage, 1, kAny, false, RunCoverage},
};

bool AsksForHelp(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return word == "--help" || word == "-h"; });
}

int UsageError(const std::string& message, std::ostream& err) {
  return ReportError({kExitUsage, message}, err);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words = Utf8Arguments(argc, argv);
  StandardStreams streams;
  std::ostream& out = streams.out;
  std::ostream& err = streams.err;
  if (words.size() < 2) return UsageError("no command given (try orvane-host --help)", err);
  const std::string& name = words[1];
  if (name == "--help" || name == "-h") return PrintText(kUsage, streams);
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
  return UsageError("unknown command " + name + " (try orvane-host --help)", err);
}
