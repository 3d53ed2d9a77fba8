// The notice on Linux: a desktop notification sent over the session bus. libdbus is loaded
// only when a notice is shown, so the component needs no D-Bus at build or load time; with
// no session bus, no library or any failure there is no notice, and the caller goes on.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trace/trace.h"
#include "trace/utf8_posix.h"

namespace orvane {

namespace {

constexpr const char* kBusLibrary = "libdbus-1.so.3";
constexpr const char* kBusAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Where a session that exports no address has its bus.
constexpr const char* kRuntimeFolderVariable = "XDG_RUNTIME_DIR";
constexpr const char* kRuntimeBusName = "/bus";
constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusObjectPath = "/org/freedesktop/DBus";
constexpr const char* kHello = "Hello";
constexpr const char* kGetId = "GetId";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kMethod = "Notify";
constexpr const char* kTitle = "Эмулятор ККТ";
constexpr const char* kInformationIcon = "dialog-information";
constexpr uint32_t kNewNotification = 0;
constexpr int32_t kTimeoutMilliseconds = 1000;
// The notice's whole time, from connecting to the bus's word that it has passed the notice
// on. A bus that is stopped, or a socket that accepts and never answers, would otherwise hold
// the host's call for good; a working bus takes a few milliseconds. Every step waits only
// for the time left, whatever the bus sends.
constexpr std::chrono::milliseconds kBudget{500};
// The most that libdbus is given to read in one step.
constexpr size_t kRelayPiece = 4096;

using Clock = std::chrono::steady_clock;

// libdbus's own types, as far as this file uses them.
struct DBusConnection;
struct DBusMessage;
struct DBusError;
struct DBusAddressEntry;
using dbus_bool_t = uint32_t;
// libdbus lets its callers own the iterator; this is larger than its 72 bytes and as aligned.
struct DBusMessageIter {
  void* storage[16];
};
constexpr int kTypeString = 's';
constexpr int kTypeUint32 = 'u';
constexpr int kTypeInt32 = 'i';
constexpr int kTypeArray = 'a';

struct BusLibrary {
  dbus_bool_t (*initThreads)();
  dbus_bool_t (*parseAddress)(const char* address, DBusAddressEntry*** entries, int* count,
                              DBusError* error);
  const char* (*entryMethod)(DBusAddressEntry* entry);
  const char* (*entryValue)(DBusAddressEntry* entry, const char* key);
  void (*freeEntries)(DBusAddressEntry** entries);
  DBusConnection* (*openPrivate)(const char* address, DBusError* error);
  dbus_bool_t (*socketOf)(DBusConnection* connection, int* socket);
  DBusMessage* (*newMethodCall)(const char* destination, const char* path, const char* interface,
                                const char* method);
  void (*setNoReply)(DBusMessage* message, dbus_bool_t noReply);
  void (*initAppend)(DBusMessage* message, DBusMessageIter* iter);
  dbus_bool_t (*appendBasic)(DBusMessageIter* iter, int type, const void* value);
  dbus_bool_t (*openContainer)(DBusMessageIter* iter, int type, const char* signature,
                               DBusMessageIter* sub);
  dbus_bool_t (*closeContainer)(DBusMessageIter* iter, DBusMessageIter* sub);
  dbus_bool_t (*send)(DBusConnection* connection, DBusMessage* message, uint32_t* serial);
  dbus_bool_t (*readWrite)(DBusConnection* connection, int timeoutMilliseconds);
  DBusMessage* (*popMessage)(DBusConnection* connection);
  uint32_t (*replySerial)(DBusMessage* message);
  void (*close)(DBusConnection* connection);
  void (*unrefConnection)(DBusConnection* connection);
  void (*unrefMessage)(DBusMessage* message);
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded on first use and kept: libdbus keeps process-wide state and must not be unloaded.
// Its locks are set up here, once, before any other use: left to itself, libdbus sets them
// up lazily, and the first two notices of two host threads would race to do it. A static's
// first initialisation runs once even when threads reach it together.
const BusLibrary* LoadBusLibrary() {
  static const BusLibrary* const loaded = []() -> const BusLibrary* {
    static BusLibrary bus;
    void* library = dlopen(kBusLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    const bool complete = Resolve(library, "dbus_threads_init_default", bus.initThreads) &&
                          Resolve(library, "dbus_parse_address", bus.parseAddress) &&
                          Resolve(library, "dbus_address_entry_get_method", bus.entryMethod) &&
                          Resolve(library, "dbus_address_entry_get_value", bus.entryValue) &&
                          Resolve(library, "dbus_address_entries_free", bus.freeEntries) &&
                          Resolve(library, "dbus_connection_open_private", bus.openPrivate) &&
                          Resolve(library, "dbus_connection_get_socket", bus.socketOf) &&
                          Resolve(library, "dbus_message_new_method_call", bus.newMethodCall) &&
                          Resolve(library, "dbus_message_set_no_reply", bus.setNoReply) &&
                          Resolve(library, "dbus_message_iter_init_append", bus.initAppend) &&
                          Resolve(library, "dbus_message_iter_append_basic", bus.appendBasic) &&
                          Resolve(library, "dbus_message_iter_open_container", bus.openContainer) &&
                          Resolve(library, "dbus_message_iter_close_container", bus.closeContainer) &&
                          Resolve(library, "dbus_connection_send", bus.send) &&
                          Resolve(library, "dbus_connection_read_write", bus.readWrite) &&
                          Resolve(library, "dbus_connection_pop_message", bus.popMessage) &&
                          Resolve(library, "dbus_message_get_reply_serial", bus.replySerial) &&
                          Resolve(library, "dbus_connection_close", bus.close) &&
                          Resolve(library, "dbus_connection_unref", bus.unrefConnection) &&
                          Resolve(library, "dbus_message_unref", bus.unrefMessage);
    return complete && bus.initThreads() ? &bus : nullptr;
  }();
  return loaded;
}

// A socket address of any family.
struct Endpoint {
  sockaddr_storage name;
  socklen_t length;
};

// The socket at a path, or at an abstract name (the kernel tells those by a zero first
// byte); false if the name does not fit.
bool UnixEndpoint(std::string_view text, bool abstract, Endpoint& endpoint) {
  sockaddr_un name{};
  const size_t start = abstract ? 1 : 0;
  if (start + text.size() >= sizeof name.sun_path) return false;
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path + start, text.data(), text.size());
  endpoint.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + text.size());
  std::memcpy(&endpoint.name, &name, sizeof name);
  return true;
}

// The milliseconds left until the deadline, 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A connection to the endpoint, or -1. A Unix socket's connect without blocking never waits:
// it completes at once, or is refused at once when nobody listens or the listener's queue is
// full (a stopped bus daemon's fills for good). A TCP connect is waited on until the deadline.
int ConnectBefore(const Endpoint& endpoint, Clock::time_point deadline) {
  const int connection =
      socket(endpoint.name.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (connection < 0) return -1;
  const sockaddr* name = reinterpret_cast<const sockaddr*>(&endpoint.name);
  if (connect(connection, name, endpoint.length) == 0) return connection;
  if (errno == EINPROGRESS) {
    pollfd ready{connection, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (poll(&ready, 1, MillisecondsLeft(deadline)) > 0 &&
        getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
      return connection;
    }
  }
  close(connection);
  return -1;
}

// A connection to the TCP port of a "tcp" entry, or -1. Only numeric hosts and localhost
// are taken: looking a name up could wait on the network without a bound.
int ConnectToTcp(const BusLibrary& bus, DBusAddressEntry* entry, Clock::time_point deadline) {
  const char* host = bus.entryValue(entry, "host");
  const char* port = bus.entryValue(entry, "port");
  const char* family = bus.entryValue(entry, "family");
  if (!port) return -1;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (family && std::strcmp(family, "ipv4") == 0) hints.ai_family = AF_INET;
  if (family && std::strcmp(family, "ipv6") == 0) hints.ai_family = AF_INET6;
  // No host names the loopback address, as localhost does.
  const bool loopback = !host || std::strcmp(host, "localhost") == 0;
  addrinfo* found = nullptr;
  if (getaddrinfo(loopback ? nullptr : host, port, &hints, &found) != 0) return -1;
  int connection = -1;
  for (const addrinfo* at = found; at && connection < 0; at = at->ai_next) {
    Endpoint endpoint{};
    if (at->ai_addrlen > sizeof endpoint.name) continue;
    std::memcpy(&endpoint.name, at->ai_addr, at->ai_addrlen);
    endpoint.length = at->ai_addrlen;
    connection = ConnectBefore(endpoint, deadline);
  }
  freeaddrinfo(found);
  return connection;
}

// A connection for one entry of a bus address, or -1: a Unix socket (a path or an abstract
// name) or a TCP port. The other kinds of address run or launch programs, or only listen.
int ConnectToEntry(const BusLibrary& bus, DBusAddressEntry* entry, Clock::time_point deadline) {
  const char* method = bus.entryMethod(entry);
  if (std::strcmp(method, "tcp") == 0) return ConnectToTcp(bus, entry, deadline);
  if (std::strcmp(method, "unix") != 0) return -1;
  const char* path = bus.entryValue(entry, "path");
  const char* abstract = bus.entryValue(entry, "abstract");
  Endpoint endpoint{};
  if (!(path || abstract) || !UnixEndpoint(path ? path : abstract, !path, endpoint)) return -1;
  return ConnectBefore(endpoint, deadline);
}

// A connection to the first entry of the address that takes one, or -1.
int ConnectToAddress(const BusLibrary& bus, const char* address, Clock::time_point deadline) {
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  if (!bus.parseAddress(address, &entries, &count, nullptr)) return -1;
  int connection = -1;
  for (int at = 0; at < count && connection < 0; ++at) {
    connection = ConnectToEntry(bus, entries[at], deadline);
  }
  bus.freeEntries(entries);
  return connection;
}

// Whether the process listening at the other end is the user's own: a bus of another user in
// the runtime folder is not this session's. The peer's credentials need no stat, whose
// symbol is above the library's floor.
bool ListenedByTheUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == getuid();
}

// A connection to $XDG_RUNTIME_DIR/bus, where a session that exports no address has its bus,
// or -1.
int ConnectToRuntimeBus(Clock::time_point deadline) {
  const char* folder = std::getenv(kRuntimeFolderVariable);
  if (!folder || *folder != '/') return -1;
  Endpoint endpoint{};
  if (!UnixEndpoint(std::string(folder) + kRuntimeBusName, false, endpoint)) return -1;
  const int connection = ConnectBefore(endpoint, deadline);
  if (connection < 0 || ListenedByTheUser(connection)) return connection;
  close(connection);
  return -1;
}

// The session bus: the address in DBUS_SESSION_BUS_ADDRESS, or the runtime folder's bus when
// that is unset. An empty address names no bus.
int ConnectToSessionBus(const BusLibrary& bus, Clock::time_point deadline) {
  const char* address = std::getenv(kBusAddressVariable);
  if (!address) return ConnectToRuntimeBus(deadline);
  return *address ? ConnectToAddress(bus, address, deadline) : -1;
}

// A socket listening on an abstract name the kernel picks, with room for libdbus's connection
// to complete at once; -1 if there is none. Its queue could fill only if thousands of clients
// found the new name and connected within the few microseconds before libdbus does.
int ListenOnANameOfItsOwn(std::string& address) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  constexpr size_t kNameStart = offsetof(sockaddr_un, sun_path) + 1;  // past the zero byte
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  // Binding a bare family asks the kernel for a name.
  const bool listening =
      bind(listener, reinterpret_cast<sockaddr*>(&name), sizeof name.sun_family) == 0 &&
      listen(listener, SOMAXCONN) == 0;
  socklen_t length = sizeof name;
  if (!listening || getsockname(listener, reinterpret_cast<sockaddr*>(&name), &length) != 0 ||
      length <= kNameStart) {
    close(listener);
    return -1;
  }
  // The kernel's names are hexadecimal digits, which an address holds as they are.
  address = "unix:abstract=";
  address.append(name.sun_path + 1, length - kNameStart);
  return listener;
}

// The bytes between libdbus and the bus, passed by this call a bounded piece at a time.
// libdbus given the bus's own socket reads for as long as the peer keeps sending while it
// authenticates, inside one step that never looks at the deadline again. So libdbus gets
// one end of a socket pair instead, and each of its steps reads at most the piece passed
// to it. All of this runs on the caller's thread.
class Relay {
 public:
  // The bytes waiting in the socket pair: for libdbus to read, and written by it.
  struct Waiting {
    int forLibrary;
    int fromLibrary;
  };

  // Takes over the connection to the bus.
  explicit Relay(int bus) : bus_(bus) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
    own_ = ends[0];
    library_ = ends[1];
  }
  ~Relay() {
    for (int end : {bus_, own_, library_}) {
      if (end >= 0) close(end);
    }
  }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  bool ready() const { return own_ >= 0; }
  // The end for libdbus; the relay keeps it too, to see what libdbus has still to read.
  int libraryEnd() const { return library_; }

  Waiting Now() const { return {Unread(library_), Unread(own_)}; }

  // Passes what is waiting either way. A libdbus that did something in its last step (read
  // or wrote since before) may have more to do at once, such as answering what it read; an
  // idle one waits for the relay, which waits up to the deadline for something to pass.
  // True when libdbus is to take its next step; false at the deadline or once the bus has
  // gone.
  bool Pass(Clock::time_point deadline, const Waiting& before) {
    const Waiting after = Now();
    const bool idle =
        after.forLibrary >= before.forLibrary && after.fromLibrary <= before.fromLibrary;
    for (;;) {
      if (Clock::now() >= deadline) return false;
      bool moved = false;
      if (!Move(own_, toBus_, bus_, moved) || !Move(bus_, toLibrary_, own_, moved)) {
        return false;
      }
      if (moved || !idle || Unread(library_) > 0) return true;
      pollfd ready[] = {{bus_, Events(toLibrary_, toBus_), 0},
                        {own_, Events(toBus_, toLibrary_), 0}};
      if (poll(ready, 2, MillisecondsLeft(deadline)) <= 0) return false;
    }
  }

 private:
  // Reads a piece from `from` once `pending` has been passed on, then writes what it can of
  // `pending` to `to`; moved is set when bytes went either way. False once either end has
  // gone. No piece is read for libdbus while it has not read the last one.
  bool Move(int from, std::string& pending, int to, bool& moved) {
    if (pending.empty() && !(from == bus_ && Unread(library_) > 0)) {
      char piece[kRelayPiece];
      const ssize_t count = read(from, piece, sizeof piece);
      if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return false;
      if (count > 0) pending.assign(piece, static_cast<size_t>(count));
    }
    if (pending.empty()) return true;
    const ssize_t written = send(to, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (written < 0) return errno == EAGAIN || errno == EINTR;
    pending.erase(0, static_cast<size_t>(written));
    moved = true;
    return true;
  }

  // What to wait for on a descriptor: reading while nothing read from it waits, writing
  // while something for it does.
  static short Events(const std::string& readInto, const std::string& writeFrom) {
    return static_cast<short>((readInto.empty() ? POLLIN : 0) | (writeFrom.empty() ? 0 : POLLOUT));
  }

  static int Unread(int end) {
    int unread = 0;
    return ioctl(end, FIONREAD, &unread) == 0 ? unread : 0;
  }

  int bus_;
  int own_ = -1;
  int library_ = -1;
  std::string toBus_;
  std::string toLibrary_;
};

// A private connection of libdbus's over the given socket, or null. libdbus connects only by
// itself, with a connect that blocks while the bus's queue is full. So it connects to a
// listener of this call's own, where that completes at once; then the socket it made is
// replaced, under the same number, by the given one. libdbus reads and writes nothing on a
// connection before the first message is queued. The connection is private: a shared one
// would stay open in the host.
DBusConnection* OpenOver(const BusLibrary& bus, int busConnection) {
  std::string standIn;
  const int listener = ListenOnANameOfItsOwn(standIn);
  if (listener < 0) return nullptr;
  DBusConnection* connection = bus.openPrivate(standIn.c_str(), nullptr);
  int socket = -1;
  if (connection && (!bus.socketOf(connection, &socket) ||
                     dup3(busConnection, socket, O_CLOEXEC) < 0)) {
    bus.close(connection);
    bus.unrefConnection(connection);
    connection = nullptr;
  }
  close(listener);
  return connection;
}

bool AppendString(const BusLibrary& bus, DBusMessageIter& iter, const char* text) {
  return bus.appendBasic(&iter, kTypeString, &text);
}

bool AppendEmptyArray(const BusLibrary& bus, DBusMessageIter& iter, const char* elementSignature) {
  DBusMessageIter array;
  return bus.openContainer(&iter, kTypeArray, elementSignature, &array) &&
         bus.closeContainer(&iter, &array);
}

// Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout),
// asking for no reply.
DBusMessage* NewNotifyCall(const BusLibrary& bus, const char* body) {
  DBusMessage* message = bus.newMethodCall(kService, kObjectPath, kService, kMethod);
  if (!message) return nullptr;
  bus.setNoReply(message, 1);
  DBusMessageIter args;
  bus.initAppend(message, &args);
  const bool complete = AppendString(bus, args, kTitle) &&
                        bus.appendBasic(&args, kTypeUint32, &kNewNotification) &&
                        AppendString(bus, args, kInformationIcon) &&
                        AppendString(bus, args, kTitle) && AppendString(bus, args, body) &&
                        AppendEmptyArray(bus, args, "s") && AppendEmptyArray(bus, args, "{sv}") &&
                        bus.appendBasic(&args, kTypeInt32, &kTimeoutMilliseconds);
  if (complete) return message;
  bus.unrefMessage(message);
  return nullptr;
}

// Queues message on the connection and lets go of it; false if there was none to queue.
// serial, if given, receives the number the message's reply will refer to.
bool Queue(const BusLibrary& bus, DBusConnection* connection, DBusMessage* message,
           uint32_t* serial = nullptr) {
  if (!message) return false;
  const bool queued = bus.send(connection, message, serial);
  bus.unrefMessage(message);
  return queued;
}

// Authenticates, writes what is queued and reads until the reply to the message numbered
// serial has come, giving up at the deadline. Each step of libdbus's waits for nothing and
// works on what the relay passed it; only the relay waits, for the time left.
void AwaitReplyUntil(const BusLibrary& bus, DBusConnection* connection, Relay& relay,
                     uint32_t serial, Clock::time_point deadline) {
  for (;;) {
    const Relay::Waiting before = relay.Now();
    if (!bus.readWrite(connection, 0)) return;
    while (DBusMessage* message = bus.popMessage(connection)) {
      const bool answered = bus.replySerial(message) == serial;
      bus.unrefMessage(message);
      if (answered) return;
    }
    if (!relay.Pass(deadline, before)) return;
  }
}

// Hello, which the bus asks of every new client before anything else, the notice and a
// question to the bus go out together. The bus handles a client's messages in order, so its
// answer to the question says the notice has been passed on. Only then does the connection
// close: a bus whose reply to Hello finds the connection gone may drop the notice unread.
// The notice itself asks for no reply, which could keep the call waiting on the desktop.
// The bus is reached at its address alone: the usual way of finding a bus may launch one.
void SendNotice(const BusLibrary& bus, const char* body) {
  const Clock::time_point deadline = Clock::now() + kBudget;
  const int busConnection = ConnectToSessionBus(bus, deadline);
  if (busConnection < 0) return;
  Relay relay(busConnection);
  DBusConnection* connection = relay.ready() ? OpenOver(bus, relay.libraryEnd()) : nullptr;
  if (!connection) return;
  uint32_t question = 0;
  if (Queue(bus, connection, bus.newMethodCall(kBusService, kBusObjectPath, kBusService, kHello)) &&
      Queue(bus, connection, NewNotifyCall(bus, body)) &&
      Queue(bus, connection, bus.newMethodCall(kBusService, kBusObjectPath, kBusService, kGetId),
            &question)) {
    AwaitReplyUntil(bus, connection, relay, question, deadline);
  }
  bus.close(connection);
  bus.unrefConnection(connection);
}

}  // namespace

void ShowTrayBalloon(void* /*window*/, void* /*icon*/, WideView text) {
  const char* address = std::getenv(kBusAddressVariable);
  if (address && !*address) return;
  if (!address && !std::getenv(kRuntimeFolderVariable)) return;
  const BusLibrary* bus = LoadBusLibrary();
  if (!bus) return;
  // The bus takes valid UTF-8 only (libdbus aborts the process on anything else).
  std::string body;
  ToUtf8(text, body);
  SendNotice(*bus, body.c_str());
}

// The desktop service shows its own information icon.
void* LoadTrayIcon(void* /*module*/) { return nullptr; }

}  // namespace orvane
