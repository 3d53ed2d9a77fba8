// A session bus that never answers, as a stopped bus daemon behaves: a socket that listens,
// so a client's connection completes and what it writes is taken, and that nobody ever reads
// from or writes to. Its folder and socket go when the object does.
#pragma once

#include <string>

namespace orvane::testing {

class SilentBus {
 public:
  SilentBus();
  ~SilentBus();
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // Empty when the socket listens; otherwise why it does not.
  const std::string& failure() const { return failure_; }
  // The address clients connect to, as DBUS_SESSION_BUS_ADDRESS gives it.
  const std::string& address() const { return address_; }

 private:
  std::string folder_;
  std::string path_;
  std::string address_;
  std::string failure_;
  int socket_ = -1;
};

}  // namespace orvane::testing
