// COrvane's initialisation, termination, locale and registry slots; the call slots go to
// the driver.
#include "component/orvane.h"

#include "component/host_value.h"
#include "component/locale.h"
#include "component/module.h"
#include "driver/driver.h"
#include "registry/registry.h"

namespace orvane {

namespace {

// The view's length, 12, leaves out the literal's terminating zero, so RegisterExtensionAs has to
// add a unit for it.
constexpr WideView kExtensionName = u"RivuvuvidIRI";
constexpr long kComponentInfo = 2000;

}  // namespace

// Both host pointers start null and stay so until Init and setMemManager are called; the console,
// equipment type and log file are default-constructed.
COrvane::COrvane()
    : moduleHandle(ComponentModuleHandle()),
      trayWindow(nullptr),
      trayIcon(nullptr),
      hostConnection(nullptr),
      memoryManager(nullptr),
      connected(false),
      logging(false),
      outputToConsole(false) {}

// The console, the icon handle and any notification-area icon are left as they are.
COrvane::~COrvane() = default;

// The cast checks nothing, so connection must really point to an IAddInDefBase. A null pointer is
// stored too, and reported as false.
bool COrvane::Init(void* connection) {
  hostConnection = static_cast<IAddInDefBase*>(connection);
  return hostConnection != nullptr;
}

// Must come before calls that hand strings to the host: without a manager, RegisterExtensionAs
// returns false.
bool COrvane::setMemManager(void* manager) {
  memoryManager = static_cast<IMemoryManager*>(manager);
  return memoryManager != nullptr;
}

long COrvane::GetInfo() { return kComponentInfo; }

// Leaves the state as it is, the host pointers included; the string and log file members last
// until the destructor.
void COrvane::Done() {}

bool COrvane::RegisterExtensionAs(WCHAR_T** extensionName) {
  if (!memoryManager || !extensionName) return false;
  // 12 units and the terminator make 13, which is 26 bytes of two-byte characters.
  const unsigned long units = kExtensionName.size() + 1;
  void* block = nullptr;
  // Success needs both a true answer and a non-null block; otherwise the caller's pointer is left
  // unchanged.
  if (!memoryManager->AllocMemory(&block, units * sizeof(WCHAR_T)) || !block) return false;
  *extensionName = static_cast<WCHAR_T*>(block);
  // Reading one unit past the view is valid because it views a literal: that unit is the literal's
  // own zero, which ends the host's copy.
  CopyWideString(extensionName, kExtensionName.data(), units);
  return true;
}

long COrvane::GetNProps() { return kPropertyCount; }

long COrvane::FindProp(const WCHAR_T* name) { return FindPropertyNumber(name); }

// A number for which PropertyName has no name gives null, with no request to the memory manager.
const WCHAR_T* COrvane::GetPropName(long propNum, long alias) {
  const WCHAR_T* name = PropertyName(propNum, alias);
  return name ? AllocHostString(memoryManager, name) : nullptr;
}

bool COrvane::GetPropVal(const long propNum, tVariant* value) {
  return ReadProperty(*this, propNum, value);
}

bool COrvane::SetPropVal(const long propNum, tVariant* value) {
  return WriteProperty(*this, propNum, value);
}

// Valid numbers run from 0 to kPropertyCount - 1, so a negative number is refused as well.
bool COrvane::IsPropReadable(const long propNum) {
  return propNum >= 0 && propNum < kPropertyCount;
}

bool COrvane::IsPropWritable(const long propNum) { return IsPropReadable(propNum); }

long COrvane::GetNMethods() { return kMethodCount; }

long COrvane::FindMethod(const WCHAR_T* name) { return FindMethodNumber(name); }

const WCHAR_T* COrvane::GetMethodName(const long methodNum, const long alias) {
  const WCHAR_T* name = MethodName(methodNum, alias);
  return name ? AllocHostString(memoryManager, name) : nullptr;
}

long COrvane::GetNParams(const long methodNum) { return MethodParamCount(methodNum); }

bool COrvane::GetParamDefValue(const long methodNum, const long paramNum, tVariant* value) {
  return MethodParamDefault(methodNum, paramNum, value);
}

bool COrvane::HasRetVal(const long methodNum) { return MethodHasResult(methodNum); }

// The slot matters for a method served by both: SetParameters (6) with a non-string name returns
// true here but false through CallAsFunc.
bool COrvane::CallAsProc(const long methodNum, tVariant* params, const long count) {
  return CallDriverProc(*this, methodNum, params, count);
}

bool COrvane::CallAsFunc(const long methodNum, tVariant* result, tVariant* params,
                         const long count) {
  return CallDriverFunc(*this, methodNum, result, params, count);
}

// A null locale leaves the current one in place. The setting goes to the runtime, not into a field
// of this object.
void COrvane::SetLocale(const WCHAR_T* locale) {
  if (locale) SetRuntimeLocale(locale);
}

}  // namespace orvane
