// The component's own library module, as the platform names it.
#pragma once

namespace orvane {

// The handle of the library this code is linked into (null where the platform has none).
void* ComponentModuleHandle();

}  // namespace orvane
