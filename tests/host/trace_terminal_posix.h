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

inline constexpr std::string_view kEnterMark = "<Enter>";

// Forks; the child runs `child` with the terminal as its standard streams and exits with its
// answer. Whenever the terminal's output ends with `prompt` and then stays quiet for a
// moment (so the child is seen waiting), the user presses Enter. A child still running after
// a few seconds is killed.
TerminalRun RunAtTerminal(const std::function<int()>& child, std::string_view prompt);

// Writes text to the child's terminal: what a child reports between its calls.
void WriteToTerminal(std::string_view text);

// How the terminal shows text a program writes: each line feed as CR LF.
std::string AsShown(std::string_view text);

}  // namespace orvane::host::testing
