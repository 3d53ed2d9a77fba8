// orvane_echo_caller: the console echo test for a build that a pseudo-terminal cannot host
// directly (Windows under Wine). trace_terminal_user.py runs the calls on a terminal and
// hands what the terminal showed to the check.
//   orvane_echo_caller call LIBRARY on|off   make the calls of a terminal test (CallEveryMethod)
//   orvane_echo_caller check on|off          compare the terminal's output on standard input
//                                            with the screen the user must see
#include <iostream>
#include <iterator>
#include <string>

#include "trace_terminal.h"

namespace {

constexpr char kUsage[] = "usage: orvane_echo_caller call LIBRARY on|off | check on|off\n";

int Check(bool consoleOutput) {
  using namespace orvane::host::testing;
  const std::string output(std::istreambuf_iterator<char>(std::cin), {});
  const std::string seen = ScreenText(output);
  const std::string expected = ExpectedScreen(consoleOutput);
  if (seen == expected) return 0;
  std::cerr << "the terminal showed:\n" << seen << "\n--- instead of:\n" << expected << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane::host;
  const std::string command = argc > 1 ? argv[1] : "";
  const std::string mode = argc > 1 ? argv[argc - 1] : "";
  if ((mode != "on" && mode != "off") || !((command == "call" && argc == 4) ||
                                           (command == "check" && argc == 3))) {
    std::cerr << kUsage;
    return 2;
  }
  if (command == "check") return Check(mode == "on");
  const AddinLibrary library(argv[2]);
  if (!library.IsOpen()) {
    std::cerr << library.Error() << "\n";
    return 2;
  }
  return testing::CallEveryMethod(library, mode == "on");
}
