// The console echo as a user at the host's terminal sees it: only the three operations that
// carry a document show it, each followed by the prompt, and each call waits for Enter.
// With console output off the terminal shows nothing at all.
#include <gtest/gtest.h>

#include "component_fixture.h"
#include "trace_terminal.h"
#include "trace_terminal_posix.h"

namespace orvane::host::testing {
namespace {

class TerminalTest : public ::testing::TestWithParam<bool> {};

TEST_P(TerminalTest, OnlyDocumentOperationsEchoAndWaitForEnter) {
  ASSERT_TRUE(TheLibrary().IsOpen()) << TheLibrary().Error();
  const bool consoleOutput = GetParam();
  // The prompt's own line feed reaches the terminal as CR LF: wait for the words.
  const TerminalRun run =
      RunAtTerminal([&] { return CallEveryMethod(TheLibrary(), consoleOutput); }, kPrompt.substr(1));
  EXPECT_FALSE(run.timedOut) << "the calls never finished; the terminal showed:\n"
                             << run.transcript;
  EXPECT_EQ(run.exitCode, 0) << "a slot gave a wrong answer, or the child failed to start";
  EXPECT_EQ(ScreenText(run.transcript), ExpectedScreen(consoleOutput));
}

INSTANTIATE_TEST_SUITE_P(Console, TerminalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "On" : "Off");
                         });

}  // namespace
}  // namespace orvane::host::testing
