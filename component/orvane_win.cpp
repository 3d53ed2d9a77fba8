// The object's one destructor slot as an MSVC-built host calls it: bit 0 of flags says
// whether to free the memory as well. Linux hosts use the C++ virtual destructor instead.
#include "component/orvane.h"

namespace orvane {

void* ORVANE_THISCALL COrvane::DeletingDestructor(unsigned int flags) {
  if (flags & 1) {
    delete this;
  } else {
    this->~COrvane();
  }
  return this;
}

}  // namespace orvane
