// On Linux the process has one locale, shared with the host: the component leaves it alone.
#include "component/locale.h"

namespace orvane {

void SetRuntimeLocale(const WCHAR_T* /*name*/) {}

}  // namespace orvane
