/*
 * Loads a component library, binds its four exports, and drives its objects by raw table slot
 * instead of a shared C++ class. The AddinLibrary constructor does all the binding and leaves its
 * outcome in the error text, which IsOpen reads, so the export wrappers may be called only after
 * IsOpen says true. The AddinObject wrappers each pick a table and a slot number and go through
 * Call, which finds the interface pointer with Interface and the method in its table.
 * DeleteThrough does its own lookup, because destructor slots differ between the two platforms.
 */
#include "host/platform/addin.h"

#include <algorithm>
#include <iterator>

namespace orvane::host {
namespace {

// The exports the platform binds, with the ordinals of the component's export table.
constexpr struct {
  // Rows must stay sorted by name: ExportTableProblem sorts only the library's list and compares
  // it with these rows as they stand.
  const char* name;
  unsigned ordinal;
} kContractExports[] = {
    {"DestroyObject", 1},
    {"GetClassNames", 2},
    {"GetClassObject", 3},
    {"SetPlatformCapabilities", 4},
};

}  // namespace

AddinLibrary::AddinLibrary(const std::string& path) : module_(path) {
  if (!module_.IsOpen()) {
    error_ = "cannot load " + path + ": " + module_.Error();
    return;
  }
  // All four lookups run even after one fails, so the error names every missing export at once.
  getClassObject_ = Resolve<GetClassObjectFn>("GetClassObject");
  destroyObject_ = Resolve<DestroyObjectFn>("DestroyObject");
  getClassNames_ = Resolve<GetClassNamesFn>("GetClassNames");
  setPlatformCapabilities_ = Resolve<SetPlatformCapabilitiesFn>("SetPlatformCapabilities");
  // The table check waits until all four names resolve; a missing export is thus reported by its
  // name, not as a table mismatch.
  if (error_.empty()) error_ = ExportTableProblem(module_);
}

// Appends to the error instead of returning it: with GetClassObject and DestroyObject both absent
// the text reads "no export GetClassObject; no export DestroyObject". A missing export yields a
// null pointer.
template <typename Fn>
Fn AddinLibrary::Resolve(const char* name) {
  void* address = module_.Symbol(name);
  if (address == nullptr) error_ += std::string(error_.empty() ? "" : "; ") + "no export " + name;
  return reinterpret_cast<Fn>(address);
}

// Calls through the bound pointer without a check; it is null if the library failed to load or
// lacks the export.
long AddinLibrary::GetClassObject(const WideChar* className, void** slot) const {
  return getClassObject_(className, slot);
}

long AddinLibrary::DestroyObject(void** slot) const { return destroyObject_(slot); }

const WideChar* AddinLibrary::GetClassNames() const { return getClassNames_(); }

int AddinLibrary::SetPlatformCapabilities(int capabilities) const {
  return setPlatformCapabilities_(capabilities);
}

std::string ExportTableProblem(const Module& module) {
  const std::optional<std::vector<NamedExport>> found = module.NamedExports();
  // No list means there are no ordinals to compare, which counts as a match.
  if (!found) return {};
  std::vector<NamedExport> expected;
  for (const auto& entry : kContractExports) expected.push_back({entry.name, entry.ordinal});
  std::vector<NamedExport> actual = *found;
  const auto byName = [](const NamedExport& a, const NamedExport& b) { return a.name < b.name; };
  std::sort(actual.begin(), actual.end(), byName);
  // The whole lists must be equal, so an extra export fails as surely as a wrong ordinal. If
  // DestroyObject had ordinal 5, the message would list "DestroyObject@5" among all the exports
  // found.
  if (actual == expected) return {};
  std::string problem = "export table differs from the contract:";
  for (const NamedExport& entry : actual) {
    problem += " " + entry.name + "@" + std::to_string(entry.ordinal);
  }
  return problem;
}

// Returns the address of the table pointer within the object, not the table itself: that address
// is the `this` the interface's methods expect.
void* AddinObject::Interface(Table table) const {
  return static_cast<void**>(object_) + static_cast<int>(table);
}

// Args is deduced from what the wrapper passes, so the wrappers' parameter types are the binary
// signature: turning a long into an int there would change the call without any compile error.
// FindProp, for example, reads entry 4 of its table on Linux and entry 3 on Windows.
template <typename R, typename... Args>
R AddinObject::Call(Table table, int slot, Args... args) const {
  using Slot = R(HOST_METHOD*)(void* self, Args...);
  void* self = Interface(table);
  const auto method = reinterpret_cast<Slot>((*static_cast<void***>(self))[slot]);
  return method(self, args...);
}

bool AddinObject::Init(void* connection) const {
  return Call<bool>(Table::kInitDone, slot::kInit, connection);
}
bool AddinObject::SetMemManager(void* memoryManager) const {
  return Call<bool>(Table::kInitDone, slot::kSetMemManager, memoryManager);
}
long AddinObject::GetInfo() const { return Call<long>(Table::kInitDone, slot::kGetInfo); }
void AddinObject::Done() const { Call<void>(Table::kInitDone, slot::kDone); }

bool AddinObject::RegisterExtensionAs(WideChar** name) const {
  return Call<bool>(Table::kLanguageExtender, slot::kRegisterExtensionAs, name);
}
long AddinObject::GetNProps() const {
  return Call<long>(Table::kLanguageExtender, slot::kGetNProps);
}
long AddinObject::FindProp(const WideChar* name) const {
  return Call<long>(Table::kLanguageExtender, slot::kFindProp, name);
}
const WideChar* AddinObject::GetPropName(long number, long alias) const {
  return Call<const WideChar*>(Table::kLanguageExtender, slot::kGetPropName, number, alias);
}
bool AddinObject::GetPropVal(long number, Variant* value) const {
  return Call<bool>(Table::kLanguageExtender, slot::kGetPropVal, number, value);
}
bool AddinObject::SetPropVal(long number, Variant* value) const {
  return Call<bool>(Table::kLanguageExtender, slot::kSetPropVal, number, value);
}
bool AddinObject::IsPropReadable(long number) const {
  return Call<bool>(Table::kLanguageExtender, slot::kIsPropReadable, number);
}
bool AddinObject::IsPropWritable(long number) const {
  return Call<bool>(Table::kLanguageExtender, slot::kIsPropWritable, number);
}
long AddinObject::GetNMethods() const {
  return Call<long>(Table::kLanguageExtender, slot::kGetNMethods);
}
long AddinObject::FindMethod(const WideChar* name) const {
  return Call<long>(Table::kLanguageExtender, slot::kFindMethod, name);
}
const WideChar* AddinObject::GetMethodName(long number, long alias) const {
  return Call<const WideChar*>(Table::kLanguageExtender, slot::kGetMethodName, number, alias);
}
long AddinObject::GetNParams(long method) const {
  return Call<long>(Table::kLanguageExtender, slot::kGetNParams, method);
}
bool AddinObject::GetParamDefValue(long method, long param, Variant* value) const {
  return Call<bool>(Table::kLanguageExtender, slot::kGetParamDefValue, method, param, value);
}
bool AddinObject::HasRetVal(long method) const {
  return Call<bool>(Table::kLanguageExtender, slot::kHasRetVal, method);
}
bool AddinObject::CallAsProc(long method, Variant* params, long count) const {
  return Call<bool>(Table::kLanguageExtender, slot::kCallAsProc, method, params, count);
}
bool AddinObject::CallAsFunc(long method, Variant* result, Variant* params, long count) const {
  return Call<bool>(Table::kLanguageExtender, slot::kCallAsFunc, method, result, params, count);
}

// The one wrapper on the third table: in a 64-bit process self lies 16 bytes into the object, and
// the method is entry 2 on Linux, entry 1 on Windows.
void AddinObject::SetLocale(const WideChar* locale) const {
  Call<void>(Table::kLocale, slot::kSetLocale, locale);
}

// For the second and third tables self is not the object's start, so the component's own
// destructor entry must adjust it. Afterwards this AddinObject and its copies still hold the old
// address and must not be used.
void AddinObject::DeleteThrough(Table table) const {
  void* self = Interface(table);
  void** slots = *static_cast<void***>(self);
#if defined(_WIN32)
  // The scalar deleting destructor, slot 0; flag bit 0 asks it to free the memory.
  using DeletingDestructor = void*(HOST_THISCALL*)(void* self, unsigned int flags);
  reinterpret_cast<DeletingDestructor>(slots[0])(self, 1);
#else
  // Slot 0 is the complete-object destructor, slot 1 the deleting one.
  using DeletingDestructor = void (*)(void* self);
  reinterpret_cast<DeletingDestructor>(slots[1])(self);
#endif
}

}  // namespace orvane::host
