// The console echo on Windows without a terminal: there is no console to type into, so the
// echo returns at once; and Disconnect frees the console only if the echo made it. A process
// holds one console at most, so AllocConsole failing shows that a console is still attached.
#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "trace/trace.h"

namespace orvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ConsoleEchoOnWindows, WithoutAConsoleToTypeIntoReturnsAtOnce) {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "standard input is a console: the echo would wait for Enter";
  }
  ConsoleHandles console;
  const auto start = Clock::now();
  EchoToConsole(console, u"document");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(console.owned) << "a console the echo made outlived it";
}

TEST(ReleaseEchoConsoleOnWindows, FreesTheConsoleOnlyIfTheEchoMadeIt) {
  const struct {
    const char* name;
    bool echoed;
    bool owned;
    bool stillAttached;
  } rows[] = {
      {"never echoed", false, false, true},
      {"echo on the host's console", true, false, true},
      {"echo on a console of its own", true, true, false},
  };
  for (const auto& row : rows) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << row.name << ": no console for the test, error " << GetLastError();
    ConsoleHandles console;
    if (row.echoed) console = {GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_INPUT_HANDLE), row.owned};
    ReleaseEchoConsole(console);
    EXPECT_EQ(AllocConsole() == FALSE, row.stillAttached) << row.name;
    EXPECT_EQ(console.out, nullptr) << row.name;
    EXPECT_FALSE(console.owned) << row.name;
  }
  FreeConsole();
}

}  // namespace
}  // namespace orvane::testing
