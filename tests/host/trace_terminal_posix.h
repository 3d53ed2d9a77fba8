// A user at a terminal: runs a child process on a new pseudo-terminal of its own (its
// controlling terminal, as a host started from a terminal has) and answers each prompt.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvane::host::testing {

struct TerminalRun {
  // Everything the terminal showed, with kEnterMark where the user pressed Enter.
  std::string transcript;
  bool timedOut = false;
  int exitCode = -1;  // the child's exit code, -1 if it did not exit normally
};

// Forks; the child runs `child` with the terminal as its standard streams and exits with its
// answer. Whenever the terminal's output ends with `prompt` and then stays quiet for a
// moment (so the child is seen waiting), the user presses Enter. A child still running after
// a few seconds is killed.
TerminalRun RunAtTerminal(const std::function<int()>& child, std::string_view prompt);

}  // namespace orvane::host::testing
