#include "silent_bus_posix.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::testing {

namespace {

// Enough for any queue that a backlog of 0 gives; the kernel takes one connection or two.
constexpr size_t kMostWaiting = 64;

// Connects without blocking until a connection is refused for want of room; the connections
// made go to waiting. Empty, or why the queue did not fill.
std::string FillQueue(const sockaddr_un& name, std::vector<int>& waiting) {
  while (waiting.size() < kMostWaiting) {
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (client < 0) return std::string("socket: ") + std::strerror(errno);
    if (connect(client, reinterpret_cast<const sockaddr*>(&name), sizeof name) == 0) {
      waiting.push_back(client);
      continue;
    }
    const int error = errno;
    close(client);
    if (error == EAGAIN) return "";
    return std::string("filling the queue: ") + std::strerror(error);
  }
  return "the queue did not fill";
}

}  // namespace

SilentBus::SilentBus(Queue queue) {
  char folder[] = "/tmp/orvane-silent-bus-XXXXXX";
  if (!mkdtemp(folder)) {
    failure_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  folder_ = folder;
  path_ = folder_ + "/bus";
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  std::strncpy(name.sun_path, path_.c_str(), sizeof name.sun_path - 1);
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&name), sizeof name) != 0 ||
      listen(socket_, queue == Queue::kFull ? 0 : 16) != 0) {
    failure_ = std::string("listening socket: ") + std::strerror(errno);
    return;
  }
  if (queue == Queue::kFull) failure_ = FillQueue(name, waiting_);
  if (!failure_.empty()) return;
  address_ = "unix:path=" + path_;
}

SilentBus::~SilentBus() {
  for (int client : waiting_) close(client);
  if (socket_ >= 0) close(socket_);
  if (!path_.empty()) unlink(path_.c_str());
  if (!folder_.empty()) rmdir(folder_.c_str());
}

}  // namespace orvane::testing
