// Connect and Disconnect may come any number of times, in any order.
#include "driver_harness.h"
#include "registry/registry.h"

namespace orvane::testing {
namespace {

using ConnectTest = DriverTest;

TEST_F(ConnectTest, TwiceInARowBothSucceed) {
  for (int round = 0; round < 2; ++round) {
    CallFrame frame;
    ASSERT_TRUE(Call(driver, Slot::kFunc, kConnect, frame));
    EXPECT_EQ(frame.result.vt, VTYPE_BOOL);
    EXPECT_TRUE(frame.result.bVal);
    EXPECT_TRUE(driver.connected);
    EXPECT_TRUE(SameBytes(frame.params[0], CallFrame().params[0])) << "parameter 0 untouched";
  }
}

TEST_F(ConnectTest, DisconnectWithoutConnectSucceeds) {
  CallFrame frame;
  EXPECT_TRUE(Call(driver, Slot::kProc, kDisconnect, frame));
  EXPECT_FALSE(driver.connected);
  EXPECT_EQ(driver.console.out, nullptr) << "no console request without an echo";
}

TEST_F(ConnectTest, DisconnectForgetsTheEchoConsoleOutput) {
  // What an echo on a console the host already had leaves behind.
  int output = 0, input = 0;
  driver.console.out = &output;
  driver.console.in = &input;
  driver.console.owned = false;
  CallFrame connect, disconnect;
  ASSERT_TRUE(Call(driver, Slot::kFunc, kConnect, connect));
  EXPECT_EQ(driver.console.out, &output) << "Connect leaves the console alone";
  ASSERT_TRUE(Call(driver, Slot::kProc, kDisconnect, disconnect));
  EXPECT_FALSE(driver.connected);
  EXPECT_EQ(driver.console.out, nullptr);
  EXPECT_EQ(driver.console.in, &input) << "the input handle is kept";
}

}  // namespace
}  // namespace orvane::testing
