// Why a log or a file cannot be read: the one line a command shows for it. The readers say
// what went wrong; the command that called them decides the exit code.
#pragma once

#include <string>

namespace orvane::host {

struct ReadError {
  std::string message;
};

// The error for a file, in the words every reader uses.
inline ReadError CannotRead(const std::string& path, const std::string& reason) {
  return {"cannot read " + path + ": " + reason};
}

}  // namespace orvane::host
