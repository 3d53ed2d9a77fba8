// The component's own locale: setting it changes no other module's.
#pragma once

#include "component/wide.h"

namespace orvane {

// Windows: sets every category of the component's own locale to name. Linux, where the
// process has one locale, shared with the host: does nothing. Nothing is reported.
void SetRuntimeLocale(const WCHAR_T* name);

}  // namespace orvane
