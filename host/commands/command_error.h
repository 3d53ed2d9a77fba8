// How a command of orvane-host ends when it cannot do its work: the exit code and the one
// line it prints on standard error.
#pragma once

#include <ostream>
#include <string>

#include "host/logs/read_error.h"

namespace orvane::host {

constexpr int kExitSuccess = 0;
// The library, a file or the component failed (a slot answered false, a file is unreadable).
constexpr int kExitFailure = 1;
// The command line is wrong: an unknown command or name, a bad argument, a wrong count.
constexpr int kExitUsage = 2;

struct CommandError {
  int exitCode;
  std::string message;
};

// A file or log that cannot be read fails the command.
inline CommandError Unreadable(const ReadError& error) { return {kExitFailure, error.message}; }

// Output that cannot be written (a full disk, a closed pipe) fails the command.
inline CommandError OutputFailed() { return {kExitFailure, "cannot write the output"}; }

// Prints the error's one line and gives its exit code.
inline int ReportError(const CommandError& error, std::ostream& err) {
  err << "orvane-host: " << error.message << "\n";
  return error.exitCode;
}

}  // namespace orvane::host
