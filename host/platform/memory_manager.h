// The host's memory manager as the component sees it: an object whose first word points at
// a table [destructor slot(s), AllocMemory, FreeMemory]. Every block it grants is recorded
// with its size until it is freed, so a test can ask what a block is and what leaked; it can
// be told to refuse one request or all of them.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "host/platform/abi.h"

namespace orvane::host {

class RecordingMemoryManager;

// What the component holds: a table pointer, then the host's own back reference.
struct MemoryManagerInterface {
  const void* table;
  RecordingMemoryManager* owner;
};

class RecordingMemoryManager {
 public:
  RecordingMemoryManager();
  ~RecordingMemoryManager();  // frees whatever is left; LiveBlocks() tells a test what leaked
  RecordingMemoryManager(const RecordingMemoryManager&) = delete;
  RecordingMemoryManager& operator=(const RecordingMemoryManager&) = delete;

  // The pointer to hand to setMemManager.
  void* Interface() { return &interface_; }

  // Refuses the k-th request counted from this call (1 is the next one); 0 refuses none.
  void RefuseRequest(int k);
  // Refuses every request while set.
  void RefuseAll(bool refuse) { refuseAll_ = refuse; }

  // Requests made since construction or the last RefuseRequest, granted or not.
  int Requests() const { return requests_; }
  size_t LiveBlocks() const { return blocks_.size(); }
  bool Owns(const void* block) const { return blocks_.count(block) != 0; }
  // Size the block was granted with; 0 for a block this manager does not hold.
  size_t SizeOf(const void* block) const;

  // The operations behind the table, also usable by the host itself.
  bool Allocate(void** slot, size_t bytes);
  // Frees a block this manager granted and clears the slot; anything else aborts the run,
  // because freeing a foreign or already freed block means a fault on the component's side.
  void Free(void** slot);

  // Reads a string the component handed over in one of this manager's blocks, then frees it.
  // A null block gives an empty string.
  std::u16string TakeString(const WideChar* block);
  // Frees the string a value record carries, if it is one of this manager's blocks, and
  // leaves the record empty.
  void ReleaseVariant(Variant& value);

 private:
  MemoryManagerInterface interface_;
  std::map<const void*, size_t> blocks_;
  int requests_ = 0;
  int refuseRequest_ = 0;
  bool refuseAll_ = false;
};

}  // namespace orvane::host
