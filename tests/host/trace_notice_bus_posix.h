// The desktop notices the component sends, read back from a private session bus. For as
// long as the object lives, DBUS_SESSION_BUS_ADDRESS names that bus, so the component in
// this process sends its notices there and never to the user's desktop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session_bus_posix.h"

namespace orvane::host::testing {

class NoticeBus {
 public:
  NoticeBus();
  ~NoticeBus();  // puts the previous address back
  NoticeBus(const NoticeBus&) = delete;
  NoticeBus& operator=(const NoticeBus&) = delete;

  // Empty while the bus works; otherwise why it does not.
  const std::string& failure() const { return failure_; }

  // The string arguments of each Notify call sent on the bus since the last time asked, in
  // the order sent: every message sent before this call is counted.
  std::vector<std::vector<std::string>> TakeNotifyCalls();

 private:
  orvane::testing::SessionBus bus_;
  bool addressSet_ = false;
  std::optional<std::string> previousAddress_;
  std::string failure_;
  size_t taken_ = 0;  // how much of the monitor's record earlier calls have read
  int sentinels_ = 0;
};

}  // namespace orvane::host::testing
