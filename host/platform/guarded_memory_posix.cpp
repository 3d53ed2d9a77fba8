// Linux: a malloc of the exact size. Under AddressSanitizer the bytes around it are poisoned,
// so an access past the end (or after the free) is reported where it happens.
#include <cstdlib>

#include "host/platform/guarded_memory.h"

namespace orvane::host {

void* AllocateGuarded(size_t bytes) {
  // malloc(0) may answer null; one byte keeps "no bytes" a valid, still fully guarded, block.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeGuarded(void* block) { std::free(block); }

}  // namespace orvane::host
