// A session bus of the test's own, with a monitor that sees every message sent on it: the
// desktop notices the component sends can be read back without touching the user's bus.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::host::testing {

class PrivateSessionBus {
 public:
  // Starts dbus-daemon and dbus-monitor and points DBUS_SESSION_BUS_ADDRESS at the bus;
  // Error() says what failed.
  PrivateSessionBus();
  // Stops both and restores the variable.
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& Error() const { return error_; }

  // The string arguments of each Notify call sent on the bus since the last time asked, in
  // the order sent. Every message sent before this call is counted.
  std::vector<std::vector<std::string>> TakeNotifyCalls();

 private:
  // Reads the monitor's output until it holds text, or gives up after a few seconds.
  bool ReadMonitorUntil(const std::string& text);

  std::string error_;
  std::string address_;
  std::string previousAddress_;
  bool hadAddress_ = false;
  pid_t daemon_ = -1;
  pid_t monitor_ = -1;
  int monitorOutput_ = -1;
  std::string monitored_;  // the monitor's output not yet taken
  int sentinels_ = 0;
};

}  // namespace orvane::host::testing
