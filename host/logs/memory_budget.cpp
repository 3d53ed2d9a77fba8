#include "host/logs/memory_budget.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace orvane::host {
namespace {

// Each block starts with its size, kept in room that leaves the block aligned as malloc
// aligns it.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                      : sizeof(size_t);
constexpr size_t kNoLimit = SIZE_MAX;

std::atomic<size_t> inUse{0};
std::atomic<size_t> limit{kNoLimit};

void* Allocate(size_t size) {
  const size_t most = limit.load(std::memory_order_relaxed);
  const size_t used = inUse.load(std::memory_order_relaxed);
  if (size > SIZE_MAX - kHeader || used > most || size > most - used) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  inUse.fetch_add(size, std::memory_order_relaxed);
  return block + kHeader;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
  inUse.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* CountedAllocate(size_t size) { return Allocate(size == 0 ? 1 : size); }

void CountedRelease(void* pointer) { Release(pointer); }

size_t MemoryInUse() { return inUse.load(std::memory_order_relaxed); }

MemoryBudget::MemoryBudget(size_t bytes) : before_(limit.load(std::memory_order_relaxed)) {
  const size_t now = MemoryInUse();
  const size_t mine = bytes > kNoLimit - now ? kNoLimit : now + bytes;
  limit.store(mine < before_ ? mine : before_, std::memory_order_relaxed);
}

MemoryBudget::~MemoryBudget() { limit.store(before_, std::memory_order_relaxed); }

}  // namespace orvane::host
