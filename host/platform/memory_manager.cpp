/*
 * Plays the host's memory manager for the component through a hand-built method table, and records
 * the blocks it hands out. A call enters by a table slot, Owner turns the interface pointer back
 * into the C++ object, and Allocate or Free does the work. Both keep one map from block address to
 * requested size, which the host-side helpers also consult; blocks still in it at destruction are
 * released then.
 */
#include "host/platform/memory_manager.h"

#include <cstdio>
#include <cstdlib>

#include "host/platform/guarded_memory.h"

namespace orvane::host {
namespace {

RecordingMemoryManager& Owner(void* self) {
  return *static_cast<MemoryManagerInterface*>(self)->owner;
}

bool HOST_METHOD AllocMemorySlot(void* self, void** slot, unsigned long bytes) {
  return Owner(self).Allocate(slot, bytes);
}

void HOST_METHOD FreeMemorySlot(void* self, void** slot) { Owner(self).Free(slot); }

// The host owns its memory manager: a component that destroys it is at fault.
[[noreturn]] void DestroyedByComponent() {
  std::fprintf(stderr, "orvane-host: the component destroyed the host's memory manager\n");
  std::abort();
}

#if defined(_WIN32)
void* HOST_THISCALL DeletingDestructorSlot(void*, unsigned int) { DestroyedByComponent(); }

struct MemoryManagerTable {
  void* (HOST_THISCALL* deletingDestructor)(void* self, unsigned int flags);
  bool (HOST_METHOD* allocMemory)(void* self, void** slot, unsigned long bytes);
  void (HOST_METHOD* freeMemory)(void* self, void** slot);
};
constexpr MemoryManagerTable kTable = {DeletingDestructorSlot, AllocMemorySlot, FreeMemorySlot};
static_assert(sizeof(MemoryManagerTable) == 3 * sizeof(void*), "one destructor slot");
#else
void DestructorSlot(void*) { DestroyedByComponent(); }

struct MemoryManagerTable {
  void (*completeDestructor)(void* self);
  void (*deletingDestructor)(void* self);
  bool (*allocMemory)(void* self, void** slot, unsigned long bytes);
  void (*freeMemory)(void* self, void** slot);
};
constexpr MemoryManagerTable kTable = {DestructorSlot, DestructorSlot, AllocMemorySlot,
                                       FreeMemorySlot};
static_assert(sizeof(MemoryManagerTable) == 4 * sizeof(void*), "two destructor slots");
#endif

}  // namespace

// The interface stores this object's address, so it works only while the manager stays where it
// was constructed.
RecordingMemoryManager::RecordingMemoryManager() : interface_{&kTable, this} {}

RecordingMemoryManager::~RecordingMemoryManager() {
  for (auto& [block, size] : blocks_) FreeGuarded(const_cast<void*>(block));
}

// Counts from 1, starting after this call: with k = 2 the first request passes, the second is
// refused and the third passes again. Zero refuses none, as the count is already 1 at the first
// comparison.
void RecordingMemoryManager::RefuseRequest(int k) {
  requests_ = 0;
  refuseRequest_ = k;
}

// Zero means either a block not held or a held block of zero bytes.
size_t RecordingMemoryManager::SizeOf(const void* block) const {
  auto found = blocks_.find(block);
  return found == blocks_.end() ? 0 : found->second;
}

bool RecordingMemoryManager::Allocate(void** slot, size_t bytes) {
  ++requests_;
  // Refused requests have already been counted, and a failure leaves the caller's slot untouched.
  if (refuseAll_ || requests_ == refuseRequest_) return false;
  void* block = AllocateGuarded(bytes);
  if (block == nullptr) return false;
  blocks_[block] = bytes;
  *slot = block;
  return true;
}

// A null slot aborts too, since null is never recorded; freeing twice through one slot therefore
// stops here.
void RecordingMemoryManager::Free(void** slot) {
  auto found = blocks_.find(*slot);
  if (found == blocks_.end()) {
    std::fprintf(stderr, "orvane-host: freeing %p, which the memory manager does not hold\n",
                 *slot);
    std::abort();
  }
  blocks_.erase(found);
  FreeGuarded(*slot);
  *slot = nullptr;
}

// The text is copied up to its terminator before the block goes. Free clears only the local
// pointer, so the caller's own is left dangling.
std::u16string RecordingMemoryManager::TakeString(const WideChar* block) {
  if (block == nullptr) return {};
  std::u16string text(block);
  void* owned = const_cast<WideChar*>(block);
  Free(&owned);
  return text;
}

void RecordingMemoryManager::ReleaseVariant(Variant& value) {
  // The type code is tested first because the string pointer means something only for that type.
  // Strings the manager does not hold are left alone.
  if (value.vt == kWideString && Owns(value.value.str.pwstrVal)) {
    void* block = value.value.str.pwstrVal;
    Free(&block);
  }
  // Resetting to kEmpty makes a second release harmless.
  value = Variant{};
}

}  // namespace orvane::host
