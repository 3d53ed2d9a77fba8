// A private session bus for notice tests: a bus daemon of the test's own, on a socket in a
// folder of its own and with no services to start, and a monitor that records every message
// sent on it in dbus-monitor's text form. Both programs are stopped when the bus goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace orvane::testing {

class SessionBus {
 public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Empty when the bus and its monitor run; otherwise why they do not.
  const std::string& failure() const { return failure_; }
  // The address clients connect to, as DBUS_SESSION_BUS_ADDRESS gives it: an entry for
  // an abstract socket and one for a path.
  const std::string& address() const { return address_; }
  // The folder that holds the bus's socket and configuration.
  const std::string& folder() const { return folder_; }

  // Reads the monitor until its record contains text; false if time ran out first.
  bool WaitForMonitor(std::string_view text, std::chrono::milliseconds allowed);
  // Reads whatever the monitor records within the time.
  void ReadMonitorFor(std::chrono::milliseconds allowed);
  const std::string& monitorRecord() const { return record_; }

 private:
  bool StartDaemon();
  bool StartMonitor();

  std::string folder_;
  std::string address_;
  std::string failure_;
  std::string record_;
  pid_t daemon_ = -1;
  pid_t monitor_ = -1;
  int monitorOutput_ = -1;
};

}  // namespace orvane::testing
