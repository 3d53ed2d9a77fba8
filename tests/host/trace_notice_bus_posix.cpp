#include "trace_notice_bus_posix.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "child_process_posix.h"

namespace orvane::host::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr auto kDeliveryTime = 10s;

// dbus-monitor prints each message as a header line and its arguments indented below it;
// a top-level string argument reads `   string "text"`.
std::vector<std::vector<std::string>> NotifyCallsIn(const std::string& record) {
  constexpr std::string_view kStringArgument = "   string \"";
  std::vector<std::vector<std::string>> calls;
  bool inNotify = false;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') {
      inNotify = line.find("member=Notify") != std::string::npos;
      if (inNotify) calls.emplace_back();
    } else if (inNotify && line.compare(0, kStringArgument.size(), kStringArgument) == 0 &&
               line.back() == '"') {
      calls.back().push_back(
          line.substr(kStringArgument.size(), line.size() - kStringArgument.size() - 1));
    }
  }
  return calls;
}

}  // namespace

NoticeBus::NoticeBus() {
  failure_ = bus_.failure();
  if (!failure_.empty()) return;
  if (const char* previous = std::getenv(kAddressVariable)) previousAddress_ = previous;
  setenv(kAddressVariable, bus_.address().c_str(), 1);
  addressSet_ = true;
  taken_ = bus_.monitorRecord().size();
}

NoticeBus::~NoticeBus() {
  if (!addressSet_) return;
  if (previousAddress_) {
    setenv(kAddressVariable, previousAddress_->c_str(), 1);
  } else {
    unsetenv(kAddressVariable);
  }
}

std::vector<std::vector<std::string>> NoticeBus::TakeNotifyCalls() {
  // A signal of the test's own, sent after everything asked about: once the monitor shows
  // it, it has shown every message sent before it.
  const std::string member = "Sentinel" + std::to_string(++sentinels_);
  const std::string address = "--address=" + bus_.address();
  const std::string name = "orvane.test." + member;
  const std::optional<int> sent = orvane::testing::RunInChild(
      [&] {
        execlp("dbus-send", "dbus-send", address.c_str(), "--type=signal", "/", name.c_str(),
               static_cast<char*>(nullptr));
        return 127;
      },
      kDeliveryTime);
  const std::string shown = "member=" + member + "\n";
  if (sent != 0 || !bus_.WaitForMonitor(shown, kDeliveryTime)) {
    failure_ = "the monitor never showed the test's own signal";
    return {};
  }
  const std::string& record = bus_.monitorRecord();
  const size_t end = record.find('\n', record.find(shown, taken_));
  const std::vector<std::vector<std::string>> calls =
      NotifyCallsIn(record.substr(taken_, end - taken_));
  taken_ = end + 1;
  return calls;
}

}  // namespace orvane::host::testing
