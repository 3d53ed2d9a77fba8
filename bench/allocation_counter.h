// Counts the heap allocations this process makes while counting is on: malloc, calloc and
// realloc, and operator new, which reaches them. The component's library calls the same
// functions, so what it allocates is counted too.
#pragma once

#include <cstddef>

namespace orvane::bench {

struct AllocationCount {
  size_t allocations = 0;
  size_t bytes = 0;
};

// Counts from construction until Stop() or destruction; one at a time, single-threaded.
class CountedAllocations {
 public:
  CountedAllocations();
  ~CountedAllocations() { Stop(); }
  CountedAllocations(const CountedAllocations&) = delete;
  CountedAllocations& operator=(const CountedAllocations&) = delete;

  AllocationCount Stop();
};

}  // namespace orvane::bench
