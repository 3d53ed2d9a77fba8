// The console echo as a user at the host's terminal sees it: only the three operations that
// carry a document show it, each followed by the prompt, and each call waits for Enter.
// With console output off the terminal shows nothing at all.
#include <gtest/gtest.h>

#include "expected_tables.h"
#include "host/text.h"
#include "trace_fixture.h"
#include "trace_terminal_posix.h"

namespace orvane::host::testing {
namespace {

constexpr std::string_view kPrompt = "\nPress any key to continue....";

std::string ReturnMark(long method) { return "[" + std::to_string(method) + "]"; }

// The child: a host of its own that calls methods 0 to 20 in turn and tells the terminal
// after each call has returned. Its exit code says whether every slot answered as it must.
int CallEveryMethod(bool consoleOutput) {
  Session session(TheLibrary());
  if (!session.IsOpen() || !session.Attach()) return 2;
  TraceDriver driver(session.object(), session.memory());
  if (!driver.SetFlag(u"Logging", false) || !driver.SetFlag(u"OutputToConsole", consoleOutput)) {
    return 3;
  }
  int wrongAnswers = 0;
  for (long method = 0; method < kMethodCount; ++method) {
    if (driver.Call(method) != ServedOnItsSlot(method)) ++wrongAnswers;
    WriteToTerminal(ReturnMark(method));
  }
  return wrongAnswers == 0 ? 0 : 1;
}

// What the terminal shows: for an echoing method its document, the prompt, the user's
// Enter (echoed by the terminal as a new line), and only then the call's return.
std::string ExpectedTranscript(bool consoleOutput) {
  std::string shown;
  for (long method = 0; method < kMethodCount; ++method) {
    const int param = EchoedParameter(method);
    if (consoleOutput && param >= 0) {
      shown += AsShown(ToUtf8(DocumentOfParameter(param)));
      shown += AsShown(kPrompt);
      shown += kEnterMark;
      shown += "\r\n";
    }
    shown += ReturnMark(method);
  }
  return shown;
}

class TerminalTest : public ::testing::TestWithParam<bool> {};

TEST_P(TerminalTest, OnlyDocumentOperationsEchoAndWaitForEnter) {
  ASSERT_TRUE(TheLibrary().IsOpen()) << TheLibrary().Error();
  const bool consoleOutput = GetParam();
  const TerminalRun run = RunAtTerminal([&] { return CallEveryMethod(consoleOutput); }, kPrompt);
  EXPECT_FALSE(run.timedOut) << "the calls never finished; the terminal showed:\n"
                             << run.transcript;
  EXPECT_EQ(run.exitCode, 0) << "a slot gave a wrong answer, or the child failed to start";
  EXPECT_EQ(run.transcript, ExpectedTranscript(consoleOutput));
}

INSTANTIATE_TEST_SUITE_P(Console, TerminalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "On" : "Off");
                         });

}  // namespace
}  // namespace orvane::host::testing
