#include "trace_notice_bus_posix.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// What a flooding peer sends, again and again: an empty challenge, which a client in the
// middle of its authentication answers and then waits on for the next line.
constexpr std::string_view kFloodLine = "DATA\r\n";
constexpr size_t kFloodLines = 4096;
constexpr int kPeerPollMilliseconds = 1000;
constexpr size_t kRelayBufferSize = 4096;

std::string Failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads what is there from a readable descriptor; false at its end or on an error.
bool ReadSome(int from, std::string& into) {
  char buffer[kRelayBufferSize];
  const ssize_t count = read(from, buffer, sizeof buffer);
  if (count <= 0) return false;
  into.append(buffer, static_cast<size_t>(count));
  return true;
}

// Writes all of bytes, however long the other end takes; false once it is gone.
bool SendAll(int to, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

// Floods the client with lines while taking whatever it writes, until it goes.
void Flood(int client) {
  std::string lines;
  for (size_t at = 0; at < kFloodLines; ++at) lines += kFloodLine;
  for (std::string taken;; taken.clear()) {
    pollfd ready{client, POLLIN | POLLOUT, 0};
    if (poll(&ready, 1, kPeerPollMilliseconds) < 0) return;
    if ((ready.revents & POLLIN) && !ReadSome(client, taken)) return;
    if ((ready.revents & POLLOUT) && !SendAll(client, lines)) return;
    if (ready.revents & (POLLHUP | POLLERR)) return;
  }
}

sockaddr_un UnixName(const std::string& path) {
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  std::strncpy(name.sun_path, path.c_str(), sizeof name.sun_path - 1);
  return name;
}

// Passes bytes both ways between the client and a new connection to the Unix socket at path,
// until either end goes.
void Relay(int client, const std::string& path) {
  sockaddr_un name = UnixName(path);
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) return;
  if (connect(server, reinterpret_cast<sockaddr*>(&name), sizeof name) != 0) {
    close(server);
    return;
  }
  for (std::string passing;; passing.clear()) {
    pollfd ready[] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) break;
    if (ready[0].revents && (!ReadSome(client, passing) || !SendAll(server, passing))) break;
    passing.clear();
    if (ready[1].revents && (!ReadSome(server, passing) || !SendAll(client, passing))) break;
  }
  close(server);
}

// The folder of a flooding bus, made by mkdtemp; empty if there is none.
std::string NewFolder() {
  char folder[] = "/tmp/orvane-flooding-bus-XXXXXX";
  return mkdtemp(folder) ? folder : "";
}

}  // namespace

SocketPeer::~SocketPeer() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
}

bool SocketPeer::Start(int listener, const Serve& serve) {
  child_ = orvane::testing::StartChild([&] {
    for (;;) {
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return 1;
      serve(client);
      close(client);
    }
  });
  close(listener);
  return child_ > 0;
}

FloodingBus::FloodingBus() : folder_(NewFolder()) {
  if (folder_.empty()) {
    failure_ = Failure("mkdtemp");
    return;
  }
  const std::string path = folder_ + "/bus";
  sockaddr_un name = UnixName(path);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&name), sizeof name) != 0 ||
      listen(listener, 16) != 0) {
    failure_ = Failure("flooding peer's socket");
    if (listener >= 0) close(listener);
    return;
  }
  if (!peer_.Start(listener, Flood)) {
    failure_ = Failure("flooding peer");
    return;
  }
  address_ = "unix:path=" + path;
}

FloodingBus::~FloodingBus() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TcpRelay::TcpRelay(const std::string& socketPath) {
  sockaddr_in name{};
  name.sin_family = AF_INET;
  name.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof name;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&name), sizeof name) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&name), &length) != 0) {
    failure_ = Failure("relay's port");
    if (listener >= 0) close(listener);
    return;
  }
  if (!peer_.Start(listener, [&](int client) { Relay(client, socketPath); })) {
    failure_ = Failure("relay");
    return;
  }
  address_ = "tcp:host=127.0.0.1,port=" + std::to_string(ntohs(name.sin_port));
}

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

std::string NoticeBus::SocketPath() const {
  constexpr std::string_view kPathKey = "unix:path=";
  const std::string& address = bus_.address();
  const size_t start = address.find(kPathKey);
  if (start == std::string::npos) return {};
  const size_t from = start + kPathKey.size();
  return address.substr(from, address.find_first_of(",;", from) - from);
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
