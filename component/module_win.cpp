// The component's module handle and its load hook on Windows.
#include <windows.h>

#include "component/module.h"

namespace orvane {

void* ComponentModuleHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ComponentModuleHandle), &module);
  return module;
}

}  // namespace orvane

// Every notification is accepted; the class-name list is built and released, and the
// component's locale released, by the runtime's static initialisation and termination of
// this module.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
