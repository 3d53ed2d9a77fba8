// A memory manager for in-process tests: records every block it grants, can refuse the
// k-th request, and frees whatever the test did not.
#pragma once

#include <cstdlib>
#include <map>

#include "component/addin_interface.h"

namespace orvane::testing {

class RecordingMemory final : public IMemoryManager {
 public:
  ~RecordingMemory() {
    for (auto& [block, size] : blocks_) std::free(block);
  }

#if ORVANE_MSVC_HOST
  void* ORVANE_THISCALL DeletingDestructor(unsigned int) override { return this; }
#endif

  bool ADDIN_API AllocMemory(void** memory, unsigned long byteCount) override {
    ++requests_;
    if (refuseAll_ || requests_ == refuseRequest_) return false;
    *memory = std::malloc(byteCount ? byteCount : 1);
    blocks_[*memory] = byteCount;
    return true;
  }

  void ADDIN_API FreeMemory(void** memory) override {
    blocks_.erase(*memory);
    std::free(*memory);
    *memory = nullptr;
  }

  // Refuses the k-th request from now on (counting from 1); 0 refuses none.
  void RefuseRequest(int k) {
    requests_ = 0;
    refuseRequest_ = k;
  }
  void RefuseAll(bool refuse) { refuseAll_ = refuse; }

  int requests() const { return requests_; }
  size_t liveBlocks() const { return blocks_.size(); }
  bool Owns(const void* block) const { return blocks_.count(const_cast<void*>(block)) != 0; }
  unsigned long SizeOf(const void* block) const {
    auto found = blocks_.find(const_cast<void*>(block));
    return found == blocks_.end() ? 0 : found->second;
  }

 private:
  std::map<void*, unsigned long> blocks_;
  int requests_ = 0;
  int refuseRequest_ = 0;
  bool refuseAll_ = false;
};

}  // namespace orvane::testing
