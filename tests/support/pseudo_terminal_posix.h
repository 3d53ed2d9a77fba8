// A child process at a terminal of its own: a new pseudo-terminal is the child's controlling
// terminal and its standard input, output and error, and the child leads the terminal's
// foreground process group. The test reads what the terminal shows and types at it, as a
// person at that terminal would. The terminal keeps its usual settings: line input, echo of
// typed keys, and a line feed shown as CR LF.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "child_process_posix.h"

namespace orvane::testing {

class TerminalChild {
 public:
  explicit TerminalChild(const ChildBody& body);
  ~TerminalChild();  // kills the child if it still runs
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;

  bool started() const { return child_ > 0; }

  // Reads the terminal until what it has shown contains text; false if time ran out first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds allowed);
  // Everything the terminal has shown so far.
  const std::string& output() const { return output_; }

  // Keys typed at the terminal; "\r" is the Enter key.
  void Type(std::string_view keys);

  // True while the child runs; it is given the time allowed to prove it does not end.
  bool StillRunningAfter(std::chrono::milliseconds allowed);
  // The child's exit code once it has ended, reading the terminal meanwhile; nullopt if it
  // did not end in time.
  std::optional<int> WaitForExit(std::chrono::milliseconds allowed);

 private:
  // One short read, or a pause once the terminal is closed.
  void Pump();
  // Collects the exit code of a child that has ended; true once there is one.
  bool Reap();

  pid_t child_ = -1;
  int terminal_ = -1;
  std::optional<int> exitCode_;
  std::string output_;
};

}  // namespace orvane::testing
