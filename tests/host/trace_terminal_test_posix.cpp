// The console echo as a user at the host's terminal sees it: only the three operations that
// carry a document show it, each followed by the prompt, and each call waits for Enter.
// With console output off the terminal shows nothing at all. A host with no terminal of its
// own whose terminal program fails is not held up.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process_posix.h"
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

// A host that ignores SIGCHLD has its terminal reaped by the kernel, which leaves no exit
// status to tell: the terminal (here /bin/true) is known to have failed once no window's
// script announced itself. The call runs in a child with no terminal, on a desktop that
// only its variable names. Child's exit code: 0 the call returned true within the second,
// 1 it failed, 2 it took longer, 3 no session of its own.
TEST_F(TraceTest, AFailedTerminalOfAHostIgnoringSigchldCostsUnderASecond) {
  constexpr long kPrintTextDocument = 18;
  ASSERT_GE(EchoedParameter(kPrintTextDocument), 0);
  ASSERT_TRUE(driver_.SetFlag(u"Logging", false));
  ASSERT_TRUE(driver_.SetFlag(u"OutputToConsole", true));
  const std::optional<int> outcome = orvane::testing::RunInChild(
      [&] {
        if (setsid() < 0) return 3;
        signal(SIGCHLD, SIG_IGN);
        setenv("DISPLAY", ":0", 1);
        setenv("TERMINAL", "/bin/true", 1);
        setenv("PATH", "/nonexistent", 1);
        const auto start = std::chrono::steady_clock::now();
        if (!driver_.Call(kPrintTextDocument)) return 1;
        return std::chrono::steady_clock::now() - start < 1s ? 0 : 2;
      },
      kLongestWait);
  ASSERT_TRUE(outcome.has_value()) << "the call did not return";
  EXPECT_EQ(*outcome, 0) << "1: the call failed, 2: it took a second or more";
}

}  // namespace
}  // namespace orvane::host::testing
