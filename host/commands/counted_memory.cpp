// orvane-host's operator new and delete: the C++ runtime's, counted, so that the memory one
// document takes can be held to its budget (host/logs/memory_budget.h). Linked into the
// program itself, ahead of the runtime that it replaces.
#include <new>

#include "host/logs/memory_budget.h"

namespace {

void* AllocateOrThrow(std::size_t size) {
  if (void* pointer = orvane::host::CountedAllocate(size)) return pointer;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return orvane::host::CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return orvane::host::CountedAllocate(size);
}
void operator delete(void* pointer) noexcept { orvane::host::CountedRelease(pointer); }
void operator delete[](void* pointer) noexcept { orvane::host::CountedRelease(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { orvane::host::CountedRelease(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept {
  orvane::host::CountedRelease(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  orvane::host::CountedRelease(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  orvane::host::CountedRelease(pointer);
}
