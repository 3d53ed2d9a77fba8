// The notice on Linux: a desktop notification sent over the session bus. libdbus is loaded
// only when a notice is shown, so the component needs no D-Bus at build or load time; with
// no session bus, no library or any failure there is no notice, and the caller goes on.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
// the host's call for good; a working bus takes a few milliseconds. Connecting never waits.
constexpr std::chrono::milliseconds kBudget{500};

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

// The socket a "unix" entry of a bus address names: a path, or an abstract name (the kernel
// tells those by a zero first byte). False for an entry of any other kind.
bool SocketNameOf(const BusLibrary& bus, DBusAddressEntry* entry, sockaddr_un& name,
                  socklen_t& length) {
  if (std::strcmp(bus.entryMethod(entry), "unix") != 0) return false;
  const char* path = bus.entryValue(entry, "path");
  const char* abstract = bus.entryValue(entry, "abstract");
  const size_t start = path ? 0 : 1;
  const char* text = path ? path : abstract;
  if (!text) return false;
  const size_t size = std::strlen(text);
  if (start + size >= sizeof name.sun_path) return false;
  name = {};
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path + start, text, size);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + size);
  return true;
}

// A connection to the first socket of the address that takes one, or -1. A Unix socket's
// connect without blocking never waits: it completes at once, or is refused at once when
// nobody listens or the listener's queue is full (a stopped bus daemon's fills for good).
// Only Unix sockets are tried: a bus over TCP could wait on the network, and the other kinds
// of address run or launch programs.
int ConnectWithoutWaiting(const BusLibrary& bus, const char* address) {
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  if (!bus.parseAddress(address, &entries, &count, nullptr)) return -1;
  int connection = -1;
  for (int at = 0; at < count && connection < 0; ++at) {
    sockaddr_un name;
    socklen_t length;
    if (!SocketNameOf(bus, entries[at], name, length)) continue;
    connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (connection >= 0 && connect(connection, reinterpret_cast<sockaddr*>(&name), length) != 0) {
      close(connection);
      connection = -1;
    }
  }
  bus.freeEntries(entries);
  return connection;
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

// A private connection of libdbus's over the connection to the bus made above, or null.
// libdbus connects only by itself, with a connect that blocks while the bus's queue is full.
// So it connects to a listener of this call's own, where that completes at once; then the
// socket it made is replaced, under the same number, by the connection to the bus. libdbus
// reads and writes nothing on a connection before the first message is queued. The
// connection is private: a shared one would stay open in the host.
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
// serial has come, giving up at the deadline. libdbus's own blocking calls wait without a
// limit while authenticating; each step here waits only for the time left.
void AwaitReplyUntil(const BusLibrary& bus, DBusConnection* connection, uint32_t serial,
                     Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !bus.readWrite(connection, static_cast<int>(left.count()))) return;
    while (DBusMessage* message = bus.popMessage(connection)) {
      const bool answered = bus.replySerial(message) == serial;
      bus.unrefMessage(message);
      if (answered) return;
    }
  }
}

// Hello, which the bus asks of every new client before anything else, the notice and a
// question to the bus go out together. The bus handles a client's messages in order, so its
// answer to the question says the notice has been passed on. Only then does the connection
// close: a bus whose reply to Hello finds the connection gone may drop the notice unread.
// The notice itself asks for no reply, which could keep the call waiting on the desktop.
// The bus is reached at the named address alone: the usual way of finding a bus may launch one.
void SendNotice(const BusLibrary& bus, const char* address, const char* body) {
  const Clock::time_point deadline = Clock::now() + kBudget;
  const int busConnection = ConnectWithoutWaiting(bus, address);
  if (busConnection < 0) return;
  DBusConnection* connection = OpenOver(bus, busConnection);
  close(busConnection);
  if (!connection) return;
  uint32_t question = 0;
  if (Queue(bus, connection, bus.newMethodCall(kBusService, kBusObjectPath, kBusService, kHello)) &&
      Queue(bus, connection, NewNotifyCall(bus, body)) &&
      Queue(bus, connection, bus.newMethodCall(kBusService, kBusObjectPath, kBusService, kGetId),
            &question)) {
    AwaitReplyUntil(bus, connection, question, deadline);
  }
  bus.close(connection);
  bus.unrefConnection(connection);
}

}  // namespace

void ShowTrayBalloon(void* /*window*/, void* /*icon*/, WideView text) {
  const char* address = std::getenv(kBusAddressVariable);
  if (!address || !*address) return;
  const BusLibrary* bus = LoadBusLibrary();
  if (!bus) return;
  // The bus takes valid UTF-8 only (libdbus aborts the process on anything else).
  std::string body;
  ToUtf8(text, body);
  SendNotice(*bus, address, body.c_str());
}

// The desktop service shows its own information icon.
void* LoadTrayIcon(void* /*module*/) { return nullptr; }

}  // namespace orvane
