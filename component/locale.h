// The locale of the component's own runtime library.
#pragma once

#include "component/wide.h"

namespace orvane {

// Sets every category of the runtime's locale to name; nothing is reported.
void SetRuntimeLocale(const WCHAR_T* name);

}  // namespace orvane
