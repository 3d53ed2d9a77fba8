// The console echo as a user at the host's terminal sees it: only the three operations that
// carry a document show it, each followed by the prompt, and each call waits for Enter.
// With console output off the terminal shows nothing at all.
#include <gtest/gtest.h>

#include "component_fixture.h"
#include "expected_tables.h"
#include "pseudo_terminal_posix.h"
#include "trace_fixture.h"
#include "trace_terminal.h"
#include "unicode/utf.h"

namespace orvane::host::testing {
namespace {

using namespace std::chrono_literals;
using orvane::testing::TerminalChild;

constexpr auto kLongestWait = 10s;
// Long enough to see that a call is waiting, short enough for three prompts per run.
constexpr auto kWaitingTime = 300ms;

// The terminal shows each line feed a program writes as CR LF.
std::string AsShown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

class TerminalTest : public ::testing::TestWithParam<bool> {};

TEST_P(TerminalTest, OnlyDocumentOperationsEchoAndWaitForEnter) {
  ASSERT_TRUE(TheLibrary().IsOpen()) << TheLibrary().Error();
  const bool consoleOutput = GetParam();
  std::fflush(nullptr);  // the child inherits unwritten output; written now, it appears once
  TerminalChild terminal([&] { return CallEveryMethod(TheLibrary(), consoleOutput); });
  ASSERT_TRUE(terminal.started());

  // What the terminal showed, with the user's Enter marked where it was pressed.
  std::string transcript;
  size_t taken = 0;
  for (long method = 0; consoleOutput && method < kMethodCount; ++method) {
    const int param = EchoedParameter(method);
    if (param < 0) continue;
    // The previous call's return, this call's document and the prompt: a unique text.
    const std::string echo = ReturnMark(method - 1) + AsShown(ToUtf8(DocumentOfParameter(param))) +
                             AsShown(kPrompt);
    ASSERT_TRUE(terminal.WaitForOutput(echo, kLongestWait))
        << "method " << method << "; the terminal showed:\n" << terminal.output();
    EXPECT_TRUE(terminal.StillRunningAfter(kWaitingTime)) << "method " << method;
    transcript += terminal.output().substr(taken);
    transcript += kEnterMark;
    taken = terminal.output().size();
    terminal.Type("\r");
  }
  EXPECT_EQ(terminal.WaitForExit(kLongestWait), 0)
      << "a slot gave a wrong answer, or the calls never finished";
  transcript += terminal.output().substr(taken);
  EXPECT_EQ(ScreenText(transcript), ExpectedScreen(consoleOutput));
}

INSTANTIATE_TEST_SUITE_P(Console, TerminalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "On" : "Off");
                         });

}  // namespace
}  // namespace orvane::host::testing
