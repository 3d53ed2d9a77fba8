// glibc: the benchmark defines malloc, calloc and realloc itself, so every caller in the
// process (the component's library included, by symbol interposition) comes through here
// on its way to glibc's allocator.
#include <cstdlib>

#include "bench/allocation_counter.h"

extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
}

namespace orvane::bench {
namespace {

bool counting = false;
AllocationCount counted;

void Note(size_t bytes) {
  if (!counting) return;
  ++counted.allocations;
  counted.bytes += bytes;
}

}  // namespace

CountedAllocations::CountedAllocations() {
  counted = {};
  counting = true;
}

AllocationCount CountedAllocations::Stop() {
  counting = false;
  return counted;
}

}  // namespace orvane::bench

extern "C" {

void* malloc(size_t bytes) noexcept {
  orvane::bench::Note(bytes);
  return __libc_malloc(bytes);
}

void* calloc(size_t count, size_t bytes) noexcept {
  orvane::bench::Note(count * bytes);
  return __libc_calloc(count, bytes);
}

void* realloc(void* block, size_t bytes) noexcept {
  orvane::bench::Note(bytes);
  return __libc_realloc(block, bytes);
}

}  // extern "C"
