/*
 * Forwards the fuzz host's calls to the component's exports and name tables, converting between
 * the plain types of the header and the component's own, so that a caller needs none of the
 * component's headers.
 */
#include "fuzz/component_bridge.h"

#include "component/addin_interface.h"
#include "registry/registry.h"

ORVANE_EXPORT long GetClassObject(const WCHAR_T* className, IComponentBase** slot);
ORVANE_EXPORT long DestroyObject(IComponentBase** slot);
ORVANE_EXPORT const WCHAR_T* GetClassNames();
ORVANE_EXPORT AppCapabilities SetPlatformCapabilities(AppCapabilities capabilities);

namespace orvane::fuzz {

// The cast passes on the address of the caller's own slot, so what the export writes there reaches
// the host directly.
long CreateObject(const char16_t* className, void** slot) {
  return ::GetClassObject(className, reinterpret_cast<IComponentBase**>(slot));
}

long DestroyObject(void** slot) { return ::DestroyObject(reinterpret_cast<IComponentBase**>(slot)); }

const char16_t* ClassNames() { return ::GetClassNames(); }

int SetCapabilities(int capabilities) {
  return ::SetPlatformCapabilities(static_cast<AppCapabilities>(capabilities));
}

namespace {
// Building a string from a null pointer is undefined, so a null name becomes an empty one.
std::u16string TextOrEmpty(const WCHAR_T* text) { return text ? std::u16string(text) : std::u16string(); }
}  // namespace

std::u16string PropertyNameOf(long number, long alias) {
  return TextOrEmpty(PropertyName(number, alias));
}

std::u16string MethodNameOf(long number, long alias) { return TextOrEmpty(MethodName(number, alias)); }

}  // namespace orvane::fuzz
