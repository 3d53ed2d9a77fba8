// Blocks whose end is watched: touching the first byte past a block faults at once, so a
// component that reads or writes beyond what it was given is caught where it does it.
#pragma once

#include <cstddef>

namespace orvane::host {

// A block of exactly `bytes` bytes (none is a valid request), or null when memory runs out.
void* AllocateGuarded(size_t bytes);
// Releases a block from AllocateGuarded; null is ignored.
void FreeGuarded(void* block);

}  // namespace orvane::host
