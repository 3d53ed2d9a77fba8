// The component library and its objects as the platform drives them: the four exports,
// and every interface operation called through its table pointer by slot number.
#pragma once

#include <optional>
#include <string>

#include "host/platform/abi.h"
#include "host/platform/module.h"

namespace orvane::host {

// A loaded component library whose four exports were all found (and, on Windows, carry
// exactly the expected names and ordinals).
class AddinLibrary {
 public:
  explicit AddinLibrary(const std::string& path);

  bool IsOpen() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const Module& module() const { return module_; }

  long GetClassObject(const WideChar* className, void** slot) const;
  long DestroyObject(void** slot) const;
  const WideChar* GetClassNames() const;
  int SetPlatformCapabilities(int capabilities) const;

 private:
  using GetClassObjectFn = long(HOST_EXPORT*)(const WideChar*, void**);
  using DestroyObjectFn = long(HOST_EXPORT*)(void**);
  using GetClassNamesFn = const WideChar*(HOST_EXPORT*)();
  using SetPlatformCapabilitiesFn = int(HOST_EXPORT*)(int);

  template <typename Fn>
  Fn Resolve(const char* name);

  Module module_;
  std::string error_;
  GetClassObjectFn getClassObject_ = nullptr;
  DestroyObjectFn destroyObject_ = nullptr;
  GetClassNamesFn getClassNames_ = nullptr;
  SetPlatformCapabilitiesFn setPlatformCapabilities_ = nullptr;
};

// Checks a Windows module's named exports against the contract: exactly GetClassObject 3,
// DestroyObject 1, GetClassNames 2, SetPlatformCapabilities 4. Empty when they match or the
// platform has no ordinals; otherwise what is wrong.
std::string ExportTableProblem(const Module& module);

// A component object seen through its three interface tables. It does not own the object.
class AddinObject {
 public:
  explicit AddinObject(void* object) : object_(object) {}
  void* pointer() const { return object_; }

  bool Init(void* connection) const;
  bool SetMemManager(void* memoryManager) const;
  long GetInfo() const;
  void Done() const;

  bool RegisterExtensionAs(WideChar** name) const;
  long GetNProps() const;
  long FindProp(const WideChar* name) const;
  const WideChar* GetPropName(long number, long alias) const;
  bool GetPropVal(long number, Variant* value) const;
  bool SetPropVal(long number, Variant* value) const;
  bool IsPropReadable(long number) const;
  bool IsPropWritable(long number) const;
  long GetNMethods() const;
  long FindMethod(const WideChar* name) const;
  const WideChar* GetMethodName(long number, long alias) const;
  long GetNParams(long method) const;
  bool GetParamDefValue(long method, long param, Variant* value) const;
  bool HasRetVal(long method) const;
  bool CallAsProc(long method, Variant* params, long count) const;
  bool CallAsFunc(long method, Variant* result, Variant* params, long count) const;

  void SetLocale(const WideChar* locale) const;

  // Destroys the object through the deleting destructor of one of its tables, as a host
  // holding only that interface would.
  void DeleteThrough(Table table) const;

 private:
  void* Interface(Table table) const;
  template <typename R, typename... Args>
  R Call(Table table, int slot, Args... args) const;

  void* object_;
};

}  // namespace orvane::host
