// A hostile host that still keeps the add-in contract: each input is a byte stream that
// decodes into a sequence of operations on up to three objects, through every slot of their
// three tables and the four exports. Names and values are right, almost right or arbitrary;
// every string the host passes ends in a terminator at the very end of a block of exactly its
// size, parameter arrays hold exactly the method's count, and the memory manager refuses
// when the stream says so. The component must neither fault nor keep a block, and every
// string it hands over must sit in a block of the object's memory manager.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/component_bridge.h"
#include "host/platform/addin.h"
#include "host/platform/connection.h"
#include "host/platform/memory_manager.h"
#include "host/platform/values.h"

namespace orvane::fuzz {
namespace {

using host::AddinObject;
using host::FailingConnection;
using host::RecordingMemoryManager;
using host::Table;
using host::Variant;
using host::WideChar;

constexpr int kObjects = 3;
constexpr int kManagers = 2;
constexpr int kMaxOperations = 96;
constexpr long kPropertyCount = 4;
constexpr long kMethodCount = 21;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "host fuzzer: %s\n", what);
  std::abort();
}

void Require(bool holds, const char* what) {
  if (!holds) Fault(what);
}

// Reads the input front to back; an exhausted stream reads as zeros.
class ByteStream {
 public:
  ByteStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return position_ >= size_; }
  uint8_t Byte() { return empty() ? 0 : data_[position_++]; }
  uint16_t Unit() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  uint32_t Word() { return static_cast<uint32_t>(Unit() | uint32_t{Unit()} << 16); }
  // A number from lowest to highest, both included.
  long Pick(long lowest, long highest) { return lowest + Byte() % (highest - lowest + 1); }
  void Fill(void* target, size_t bytes) {
    auto* out = static_cast<uint8_t*>(target);
    for (size_t i = 0; i < bytes; ++i) out[i] = Byte();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// The host's own strings for one operation: each in a block of exactly its units and the
// terminator, so a read past the terminator is a fault at once.
class HostStrings {
 public:
  const WideChar* Copy(const std::u16string& text) {
    auto* block = static_cast<WideChar*>(std::malloc((text.size() + 1) * sizeof(WideChar)));
    if (block == nullptr) Fault("out of memory");
    std::memcpy(block, text.data(), text.size() * sizeof(WideChar));
    block[text.size()] = 0;
    blocks_.emplace_back(block);
    return block;
  }

 private:
  struct Free {
    void operator()(WideChar* block) const { std::free(block); }
  };
  std::vector<std::unique_ptr<WideChar, Free>> blocks_;
};

// The folder the log files go to; the fuzzer runs inside it, so a relative name lands there.
std::string logFolder;

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string ArbitraryText(ByteStream& in) {
  size_t length = in.Byte();
  if (length == 255) length = in.Unit() % 8192;  // now and then a long document
  std::u16string text;
  for (size_t i = 0; i < length && !in.empty(); ++i) {
    char16_t unit = in.Unit();
    // No slash: a text that becomes the log path names a file in the log folder, nowhere else.
    if (unit == u'/') unit = u'_';
    text += unit;
  }
  return text;
}

// Paths that exercise the log writer: a file, the same by a relative name, a folder, a
// missing folder, a device that refuses every write, an empty path, a zero inside.
std::u16string LogPath(ByteStream& in) {
  switch (in.Byte() % 8) {
    case 0: return Widen(logFolder + "/operations.log");
    case 1: return u"relative.log";
    case 2: return Widen(logFolder);
    case 3: return Widen(logFolder + "/missing/operations.log");
    case 4: return u"/dev/full";
    case 5: return u"";
    case 6: return Widen(logFolder + "/cut.log") + u'\0' + u"tail";
    default: return u"\xD800lone-surrogate.log";
  }
}

// A table name as it is, or changed by one unit, or cut by a zero inside its buffer.
std::u16string NearName(ByteStream& in, std::u16string name) {
  switch (in.Byte() % 6) {
    case 0:
      if (!name.empty()) name.pop_back();
      break;
    case 1:
      name += static_cast<char16_t>(in.Unit());
      break;
    case 2:
      if (!name.empty()) name[in.Byte() % name.size()] ^= 0x20;  // the other letter case
      break;
    case 3:
      if (!name.empty()) name[in.Byte() % name.size()] = in.Unit();
      break;
    case 4:
      name.insert(in.Byte() % (name.size() + 1), 1, u'\0');
      break;
    default:
      break;
  }
  return name;
}

std::u16string Name(ByteStream& in) {
  const uint8_t mode = in.Byte();
  const long alias = in.Pick(0, 1);
  switch (mode % 3) {
    case 0: return NearName(in, PropertyNameOf(in.Pick(0, kPropertyCount - 1), alias));
    case 1: return NearName(in, MethodNameOf(in.Pick(0, kMethodCount - 1), alias));
    default: return ArbitraryText(in);
  }
}

// A value of any type code with arbitrary bytes; a string value points at a host string
// (or is null), its stated length right or arbitrary.
Variant Value(ByteStream& in, HostStrings& strings) {
  Variant value{};
  const uint8_t kind = in.Byte();
  in.Fill(&value.value, in.Byte() % (sizeof value.value + 1));
  value.cbElements = in.Word();
  switch (kind % 8) {
    case 0: value.vt = host::kEmpty; break;
    case 1: value.vt = host::kInt16; break;
    case 2: value.vt = host::kBool; break;
    case 3: value.vt = host::kUInt8; break;
    case 7:
      // Any other code; a string's code over arbitrary bytes would not be a host's value.
      value.vt = in.Unit();
      if (value.vt == host::kWideString) ++value.vt;
      break;
    default: {
      value.vt = host::kWideString;
      if (kind % 8 == 6) {
        value.value.str = {nullptr, in.Word()};
        break;
      }
      const std::u16string text = in.Byte() < 64 ? LogPath(in) : ArbitraryText(in);
      const bool rightLength = in.Byte() < 192;
      value.value.str.pwstrVal = const_cast<WideChar*>(strings.Copy(text));
      value.value.str.wstrLen = rightLength ? static_cast<uint32_t>(text.size()) : in.Word();
    }
  }
  return value;
}

struct HostObject {
  void* pointer = nullptr;
  RecordingMemoryManager* manager = nullptr;  // what the object was last given
  AddinObject object() const { return AddinObject(pointer); }
};

class Session {
 public:
  explicit Session(ByteStream& in) : in_(in) {}
  ~Session() {
    for (HostObject& target : objects_) {
      if (target.pointer) DestroyObject(&target.pointer);
    }
    RequireNoBlockKept();
  }

  void Run() {
    for (int step = 0; step < kMaxOperations && !in_.empty(); ++step) {
      const uint8_t operation = in_.Byte();
      HostObject& target = objects_[in_.Byte() % kObjects];
      SetRefusals();
      if (!Exports(operation, target) && target.pointer) ObjectOperation(operation, target);
      RequireNoBlockKept();
    }
  }

 private:
  // The stream decides, per operation, whether every request or one of the next few fails.
  void SetRefusals() {
    const uint8_t choice = in_.Byte();
    for (auto& manager : managers_) {
      manager.RefuseAll(choice < 32);
      manager.RefuseRequest(choice >= 32 && choice < 96 ? 1 + choice % 4 : 0);
    }
  }

  // Everything handed over has been freed by now: a block still live is one the component
  // asked for and kept.
  void RequireNoBlockKept() {
    for (auto& manager : managers_) Require(manager.LiveBlocks() == 0, "the component kept a block");
  }

  bool Exports(uint8_t operation, HostObject& target) {
    HostStrings strings;
    switch (operation % 24) {
      case 0: {
        void* const before = target.pointer;
        const std::u16string name = in_.Byte() < 128 ? u"COrvane" : Name(in_);
        const long made = CreateObject(strings.Copy(name), &target.pointer);
        Require(before ? made == 0 && target.pointer == before : made != 0 && target.pointer,
                "GetClassObject: wrong answer for the slot it was given");
        if (!before) target.manager = nullptr;
        return true;
      }
      case 1: {
        const bool held = target.pointer != nullptr;
        Require(DestroyObject(&target.pointer) == (held ? 0 : -1) && !target.pointer,
                "DestroyObject: wrong answer or slot left set");
        return true;
      }
      case 2: {
        const std::u16string names = ClassNames();
        Require(names == u"COrvane", "GetClassNames: not the one class name");
        Require(SetCapabilities(static_cast<int>(in_.Word())) == 1, "SetPlatformCapabilities");
        return true;
      }
      default:
        return false;
    }
  }

  RecordingMemoryManager* ManagerChoice() {
    const uint8_t choice = in_.Byte() % (kManagers + 1);
    return choice < kManagers ? &managers_[choice] : nullptr;
  }

  void ObjectOperation(uint8_t operation, HostObject& target) {
    const AddinObject object = target.object();
    HostStrings strings;
    switch (operation % 24) {
      case 3: {
        const Table table = static_cast<Table>(in_.Pick(0, 2));
        object.DeleteThrough(table);
        target.pointer = nullptr;
        break;
      }
      case 4: {
        void* const connection = in_.Byte() & 1 ? connection_.Interface() : nullptr;
        Require(object.Init(connection) == (connection != nullptr), "Init: wrong answer");
        break;
      }
      case 5: {
        target.manager = ManagerChoice();
        Require(object.SetMemManager(target.manager ? target.manager->Interface() : nullptr) ==
                    (target.manager != nullptr),
                "setMemManager: wrong answer");
        break;
      }
      case 6:
        Require(object.GetInfo() == 2000, "GetInfo");
        object.Done();
        Require(object.GetNProps() == kPropertyCount && object.GetNMethods() == kMethodCount,
                "GetNProps or GetNMethods");
        break;
      case 7: {
        WideChar* name = nullptr;
        object.RegisterExtensionAs(&name);
        TakeName(target, name);
        break;
      }
      case 8:
        object.FindProp(strings.Copy(Name(in_)));
        break;
      case 9:
        object.FindMethod(strings.Copy(Name(in_)));
        break;
      case 10:
      case 11: {
        const long number = in_.Pick(-5, 30);
        const long alias = in_.Pick(-1, 3);
        const bool property = operation % 24 == 10;
        const long count = property ? kPropertyCount : kMethodCount;
        const WideChar* name =
            property ? object.GetPropName(number, alias) : object.GetMethodName(number, alias);
        Require(name == nullptr || (number >= 0 && number < count && alias >= 0 && alias <= 1),
                "a name for a number or alias outside the table");
        TakeName(target, name);
        break;
      }
      case 12: {
        Variant value = Value(in_, strings);
        const Variant before = value;
        const long number = in_.Pick(-5, 30);
        const bool read = object.GetPropVal(number, &value);
        Require(!read || (number >= 0 && number < kPropertyCount), "GetPropVal outside the table");
        Release(target, value, before, false);
        break;
      }
      case 13: {
        Variant value = Value(in_, strings);
        const Variant before = value;
        object.SetPropVal(in_.Pick(-5, 30), &value);
        Require(std::memcmp(&value, &before, sizeof value) == 0, "SetPropVal changed its value");
        break;
      }
      case 14: {
        const long number = in_.Pick(-5, 30);
        const bool inTable = number >= 0 && number < kPropertyCount;
        Require(object.IsPropReadable(number) == inTable && object.IsPropWritable(number) == inTable,
                "IsPropReadable or IsPropWritable");
        break;
      }
      case 15: {
        const long number = in_.Pick(-5, 30);
        const long params = object.GetNParams(number);
        const bool inTable = number >= 0 && number < kMethodCount;
        Require(params >= 0 && params <= 7 && (inTable || params == 0), "GetNParams");
        Require(inTable || !object.HasRetVal(number), "HasRetVal outside the table");
        break;
      }
      case 16: {
        Variant value = Value(in_, strings);
        const Variant before = value;
        const bool given = object.GetParamDefValue(in_.Pick(-5, 30), in_.Pick(-5, 30), &value);
        Release(target, value, before, given);
        break;
      }
      case 17:
      case 18:
      case 19:
        Call(target, operation % 24 == 17, strings);
        break;
      case 20:
        object.SetLocale(strings.Copy(in_.Byte() < 128 ? u"ru_RU" : Name(in_)));
        break;
      default:
        // The remaining codes weigh the call slots, where most of the component's work is.
        Call(target, in_.Byte() & 1, strings);
        break;
    }
  }

  // A method called as the platform calls it: a parameter array of exactly GetNParams
  // records, the first of them filled from the stream.
  void Call(HostObject& target, bool asProcedure, HostStrings& strings) {
    const AddinObject object = target.object();
    const long method = in_.Pick(-5, 30);
    const long count = object.GetNParams(method);
    RecordingMemoryManager& arrayOwner = target.manager ? *target.manager : managers_[0];
    host::ParameterArray params(count, arrayOwner);
    std::vector<Variant> before(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
      if (in_.Byte() & 1) params[i] = Value(in_, strings);
      before[static_cast<size_t>(i)] = params[i];
    }
    Variant result = Value(in_, strings);
    const Variant resultBefore = result;
    if (asProcedure) {
      object.CallAsProc(method, params.data(), count);
    } else {
      object.CallAsFunc(method, &result, params.data(), count);
      Release(target, result, resultBefore, false);
    }
    for (long i = 0; i < count; ++i) Release(target, params[i], before[static_cast<size_t>(i)], false);
  }

  // A name the component returned: null or a block of the object's memory manager holding the
  // name and its terminator, which the host frees.
  void TakeName(HostObject& target, const WideChar* name) {
    if (name == nullptr) return;
    Require(target.manager && target.manager->Owns(name), "a name not in a host block");
    const size_t units = target.manager->SizeOf(name) / sizeof(WideChar);
    Require(units > 0 && name[units - 1] == 0, "a name block without its terminator at the end");
    target.manager->TakeString(name);
  }

  // A value after the call: unchanged, a scalar, or a string in a block of the object's memory
  // manager sized for exactly its text and terminator (the library's constant empty default
  // when that is allowed). Host blocks are freed and the record emptied.
  void Release(HostObject& target, Variant& value, const Variant& before, bool defaultAllowed) {
    if (value.vt == host::kWideString) {
      const WideChar* text = value.value.str.pwstrVal;
      const bool untouched = before.vt == host::kWideString && text == before.value.str.pwstrVal;
      if (!untouched) {
        if (defaultAllowed && text && text[0] == 0 && value.value.str.wstrLen == 0) {
          value = Variant{};
          return;
        }
        Require(target.manager && target.manager->Owns(text),
                "a string value in memory the host did not allocate");
        const size_t length = value.value.str.wstrLen;
        Require(target.manager->SizeOf(text) == (length + 1) * sizeof(WideChar) && text[length] == 0,
                "a string value whose block does not fit its length and terminator");
        target.manager->ReleaseVariant(value);
      }
    }
    value = Variant{};
  }

  ByteStream& in_;
  std::array<RecordingMemoryManager, kManagers> managers_;
  FailingConnection connection_;
  std::array<HostObject, kObjects> objects_;
};

// Records that accumulate in the log folder are removed now and then; only the component
// writes there.
void EmptyLogFolder() {
  DIR* folder = opendir(logFolder.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') unlink((logFolder + "/" + entry->d_name).c_str());
  }
  closedir(folder);
}

void RemoveLogFolder() {
  EmptyLogFolder();
  rmdir(logFolder.c_str());
}

}  // namespace
}  // namespace orvane::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace orvane::fuzz;
  // A console echo waits for a line typed at the controlling terminal: with one, the run
  // would stop at the first echo. Without one, the echo is skipped, as on a server, once
  // there is no desktop either, where it would open a terminal window for each input.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (terminal >= 0) {
    close(terminal);
    std::fprintf(stderr, "host fuzzer: run without a controlling terminal (setsid)\n");
    std::exit(2);
  }
  // No notice over a session bus: a desktop notification per input would flood the desktop.
  // Without an address the bus in the runtime folder would be taken.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("XDG_RUNTIME_DIR");
  char folder[] = "/tmp/orvane-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("host fuzzer: log folder");
    std::exit(2);
  }
  logFolder = folder;
  std::atexit(RemoveLogFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::fuzz;
  static unsigned runs = 0;
  {
    ByteStream in(data, size);
    Session session(in);
    session.Run();
  }
  if (++runs % 1024 == 0) EmptyLogFolder();
  return 0;
}
