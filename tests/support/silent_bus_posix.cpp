#include "silent_bus_posix.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::testing {

SilentBus::SilentBus() {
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
      listen(socket_, 16) != 0) {
    failure_ = std::string("listening socket: ") + std::strerror(errno);
    return;
  }
  address_ = "unix:path=" + path_;
}

SilentBus::~SilentBus() {
  if (socket_ >= 0) close(socket_);
  if (!path_.empty()) unlink(path_.c_str());
  if (!folder_.empty()) rmdir(folder_.c_str());
}

}  // namespace orvane::testing
