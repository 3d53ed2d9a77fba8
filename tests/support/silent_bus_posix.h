// A session bus that never answers, as a stopped bus daemon behaves: a socket that listens
// and that nobody ever accepts on, reads from or writes to. With room in its queue a client's
// connection completes and what it writes is taken; with its queue full, as a stopped daemon's
// is once enough clients wait on it, a client's blocking connect waits for good. Its folder,
// socket and the connections that fill its queue go when the object does.
#pragma once

#include <string>
#include <vector>

namespace orvane::testing {

class SilentBus {
 public:
  enum class Queue { kRoom, kFull };

  explicit SilentBus(Queue queue = Queue::kRoom);
  ~SilentBus();
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // Empty when the socket listens as asked; otherwise why it does not.
  const std::string& failure() const { return failure_; }
  // The address clients connect to, as DBUS_SESSION_BUS_ADDRESS gives it.
  const std::string& address() const { return address_; }

 private:
  std::string folder_;
  std::string path_;
  std::string address_;
  std::string failure_;
  int socket_ = -1;
  std::vector<int> waiting_;  // connections that fill the queue
};

}  // namespace orvane::testing
