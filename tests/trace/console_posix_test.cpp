// The console echo on Linux, at a terminal of its own: the document and the prompt appear,
// and the call returns only after a whole line is typed. Without a terminal, or from the
// background of one, and with no desktop for a window, there is no echo and nothing waits.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process_posix.h"
#include "pseudo_terminal_posix.h"
#include "trace/trace.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kShowTime = 10s;
// How long a waiting echo is watched to see that it really waits.
constexpr auto kStillWaiting = 300ms;
constexpr std::string_view kPrompt = "\r\nPress any key to continue....";

// A host with no desktop, where the echo has no window to open.
void LeaveTheDesktop() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

// The child's exit code: 0 if every echo ran on the terminal.
int EchoAll(std::initializer_list<WideView> documents) {
  for (WideView document : documents) {
    ConsoleHandles console;
    EchoToConsole(console, document);
    if (!console.out) return 1;
  }
  return 0;
}

TEST(ConsoleEcho, ShowsTheDocumentInUtf8AndThePromptOnTheNextLine) {
  const struct {
    const char* name;
    WideView document;
    std::string shown;  // the terminal shows each line feed as CR LF
  } rows[] = {
      {"two lines", u"Чек\nИтого", "Чек\r\nИтого"},
      {"ends with a line feed", u"Печать\n", "Печать\r\n"},
      {"empty", u"", ""},
      {"character beyond 16 bits", u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
      {"control characters shown, not obeyed", u"\x1b[2J\a\x7f\x9b" u"1m\tend",
       "\u241b[2J\u2407\u2421\ufffd" "1m\tend"},
  };
  for (const auto& row : rows) {
    TerminalChild child([&] { return EchoAll({row.document}); });
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.WaitForOutput(kPrompt, kShowTime)) << row.name << ": " << child.output();
    EXPECT_EQ(child.output(), row.shown + std::string(kPrompt)) << row.name;
    child.Type("\r");
    EXPECT_EQ(child.WaitForExit(kShowTime), 0) << row.name;
  }
}

// 20 keys are more than one read of the 16-character buffer takes: the rest of the line must
// not end the next echo's wait.
TEST(ConsoleEcho, WaitsForAWholeLineAndLeavesNoneOfItToTheNextEcho) {
  TerminalChild child([] { return EchoAll({u"first", u"second"}); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.WaitForOutput("first" + std::string(kPrompt), kShowTime)) << child.output();

  const std::string keys = "abcdefghijklmnopqrst";
  child.Type(keys);
  EXPECT_TRUE(child.StillRunningAfter(kStillWaiting)) << "keys without Enter ended the wait";
  EXPECT_EQ(child.output().find("second"), std::string::npos);

  child.Type("\r");
  ASSERT_TRUE(child.WaitForOutput("second" + std::string(kPrompt), kShowTime)) << child.output();
  EXPECT_NE(child.output().find(keys + "\r\n"), std::string::npos) << "typed keys are shown";
  EXPECT_TRUE(child.StillRunningAfter(kStillWaiting)) << "the second echo did not wait";

  child.Type("\r");
  EXPECT_EQ(child.WaitForExit(kShowTime), 0);
}

TEST(ConsoleEcho, WithoutATerminalOrADesktopReturnsAtOnceAndShowsNothing) {
  char shownPath[] = "/tmp/orvane-echo-XXXXXX";
  const int shown = mkstemp(shownPath);
  ASSERT_GE(shown, 0);
  const std::optional<int> outcome = RunInChild(
      [&] {
        // A new session has no controlling terminal; what the echo might write is caught.
        if (setsid() < 0) return 2;
        LeaveTheDesktop();
        dup2(shown, STDOUT_FILENO);
        dup2(shown, STDERR_FILENO);
        ConsoleHandles console;
        EchoToConsole(console, u"document");
        return console.out ? 1 : 0;
      },
      kShowTime);
  const off_t size = lseek(shown, 0, SEEK_END);
  close(shown);
  unlink(shownPath);
  ASSERT_TRUE(outcome.has_value()) << "the echo waited without a terminal";
  EXPECT_EQ(*outcome, 0);
  EXPECT_EQ(size, 0) << "the echo wrote to the standard handles";
}

// A process outside the terminal's foreground group that read from it would be stopped.
TEST(ConsoleEcho, FromTheBackgroundOfATerminalWithNoDesktopThereIsNoEchoAndNoWait) {
  TerminalChild child([] {
    const pid_t background = StartChild([] {
      setpgid(0, 0);
      LeaveTheDesktop();
      ConsoleHandles console;
      EchoToConsole(console, u"document");
      return console.out ? 1 : 0;
    });
    setpgid(background, background);
    const std::optional<int> outcome = WaitForChild(background, kShowTime);
    return outcome ? *outcome : 3;
  });
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitForExit(kShowTime + 5s), 0) << "1: echoed, 3: did not return";
  EXPECT_EQ(child.output(), "");
}

}  // namespace
}  // namespace orvane::testing
