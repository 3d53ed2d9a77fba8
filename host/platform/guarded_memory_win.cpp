// Windows: the block ends where a no-access page begins, so the first byte past it faults.
// The block's start, page end minus its size, is as aligned as its size allows.
#include <windows.h>

#include "host/platform/guarded_memory.h"

namespace orvane::host {
namespace {

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

void* AllocateGuarded(size_t bytes) {
  const size_t page = PageSize();
  const size_t dataPages = (bytes + page - 1) / page;
  const size_t total = (dataPages + 1) * page;
  auto* base = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (base == nullptr) return nullptr;
  unsigned char* guard = base + dataPages * page;
  DWORD previous = 0;
  if (!VirtualProtect(guard, page, PAGE_NOACCESS, &previous)) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  return guard - bytes;
}

void FreeGuarded(void* block) {
  if (block == nullptr) return;
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(block, &region, sizeof region) != 0) {
    VirtualFree(region.AllocationBase, 0, MEM_RELEASE);
  }
}

}  // namespace orvane::host
