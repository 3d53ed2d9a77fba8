// The desktop notices the component sends, read back from a private session bus. For as
// long as the object lives, DBUS_SESSION_BUS_ADDRESS names that bus, so the component in
// this process sends its notices there and never to the user's desktop.
#pragma once

#include <sys/types.h>

#include <functional>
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

  // The path of the bus's socket in its folder.
  std::string SocketPath() const;

 private:
  orvane::testing::SessionBus bus_;
  bool addressSet_ = false;
  std::optional<std::string> previousAddress_;
  std::string failure_;
  size_t taken_ = 0;  // how much of the monitor's record earlier calls have read
  int sentinels_ = 0;
};

// A peer of the test's own behind a listening socket: a child process that serves the
// clients that connect, one after the other, until the object goes.
class SocketPeer {
 public:
  using Serve = std::function<void(int client)>;

  SocketPeer() = default;
  ~SocketPeer();
  SocketPeer(const SocketPeer&) = delete;
  SocketPeer& operator=(const SocketPeer&) = delete;

  // Serves the clients of listener, which the peer takes over; false if it cannot.
  bool Start(int listener, const Serve& serve);

 private:
  pid_t child_ = -1;
};

// A Unix socket whose peer answers every client with authentication lines without end, and
// takes whatever the client writes.
class FloodingBus {
 public:
  FloodingBus();
  ~FloodingBus();
  FloodingBus(const FloodingBus&) = delete;
  FloodingBus& operator=(const FloodingBus&) = delete;

  // Empty while the peer serves; otherwise why it does not.
  const std::string& failure() const { return failure_; }
  const std::string& address() const { return address_; }

 private:
  std::string folder_;
  std::string address_;
  std::string failure_;
  SocketPeer peer_;
};

// A port on the loopback address whose peer passes every connection on to a Unix socket,
// so that a bus that listens on a Unix socket alone is reached over TCP too.
class TcpRelay {
 public:
  explicit TcpRelay(const std::string& socketPath);

  // Empty while the peer serves; otherwise why it does not.
  const std::string& failure() const { return failure_; }
  // The relay's address, as DBUS_SESSION_BUS_ADDRESS gives it.
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  std::string failure_;
  SocketPeer peer_;
};

}  // namespace orvane::host::testing
