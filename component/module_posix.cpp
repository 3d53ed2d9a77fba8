// On Linux the component has no module resources to load: no handle is needed.
#include "component/module.h"

namespace orvane {

void* ComponentModuleHandle() { return nullptr; }

}  // namespace orvane
