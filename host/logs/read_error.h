// Why a log or a file cannot be read: the one line a command shows for it. The readers say
// what went wrong; the command that called them decides the exit code.
#pragma once

#include <string>

namespace orvane::host {

struct ReadError {
  std::string message;
};

}  // namespace orvane::host
