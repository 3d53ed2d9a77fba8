// The notice on Linux: a desktop notification sent over the session bus. libdbus is loaded
// only when a notice is shown, so the component needs no D-Bus at build or load time; with
// no session bus, no library or any failure there is no notice, and the caller goes on.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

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
// the host's call for good; a working bus takes a few milliseconds.
constexpr std::chrono::milliseconds kBudget{500};

using Clock = std::chrono::steady_clock;

// libdbus's own types, as far as this file uses them.
struct DBusConnection;
struct DBusMessage;
struct DBusError;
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
  DBusConnection* (*openPrivate)(const char* address, DBusError* error);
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
const BusLibrary* LoadBusLibrary() {
  static const BusLibrary* const loaded = []() -> const BusLibrary* {
    static BusLibrary bus;
    void* library = dlopen(kBusLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    const bool complete = Resolve(library, "dbus_connection_open_private", bus.openPrivate) &&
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
    return complete ? &bus : nullptr;
  }();
  return loaded;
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
void SendNotice(const BusLibrary& bus, const char* address, const char* body) {
  const Clock::time_point deadline = Clock::now() + kBudget;
  // A private connection to the named address: a shared one would stay open in the host, and
  // the usual way of finding a bus may launch one.
  DBusConnection* connection = bus.openPrivate(address, nullptr);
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
