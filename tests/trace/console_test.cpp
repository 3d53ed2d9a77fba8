// Disconnect's release of the echo's console: it forgets the output handle, keeps the input
// handle, and never leaves the console marked as the component's own.
#include <gtest/gtest.h>

#include "trace/trace.h"

namespace orvane::testing {
namespace {

TEST(ReleaseEchoConsole, ForgetsTheOutputHandleAndKeepsTheInputHandle) {
  void* const out = reinterpret_cast<void*>(0x11);
  void* const in = reinterpret_cast<void*>(0x22);
  const struct {
    const char* name;
    ConsoleHandles before;
  } rows[] = {
      {"never echoed", ConsoleHandles{}},
      {"echo on the host's console", ConsoleHandles{out, in, false}},
  };
  for (const auto& row : rows) {
    ConsoleHandles console = row.before;
    ReleaseEchoConsole(console);
    EXPECT_EQ(console.out, nullptr) << row.name;
    EXPECT_EQ(console.in, row.before.in) << row.name;
    EXPECT_FALSE(console.owned) << row.name;
  }
}

}  // namespace
}  // namespace orvane::testing
