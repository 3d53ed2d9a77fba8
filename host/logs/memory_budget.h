// The memory one document may take while it is read, so that a document of any size costs at
// most a few times its record. The program's allocations are counted where its operator new
// and delete are these (orvane-host's are: host/commands/counted_memory.cpp); while a budget
// stands, an allocation that would take the memory in use past it fails as one does when the
// memory runs out (std::bad_alloc), and the reader of the document reports it too large to
// judge. In a program that does not count, a budget changes nothing.
#pragma once

#include <cstddef>

namespace orvane::host {

// A block of `size` bytes, counted, or null when the budget or the memory lacks room for it.
void* CountedAllocate(size_t size);
// Gives back a block of CountedAllocate (or null).
void CountedRelease(void* pointer);

// How many bytes the program's counted allocations hold now.
size_t MemoryInUse();

// While it lives, the allocations may hold at most `bytes` more than they did when it was
// made. Budgets nest; the tightest counts.
class MemoryBudget {
 public:
  explicit MemoryBudget(size_t bytes);
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

 private:
  size_t before_;
};

// What a document may take while it is read: four times the bytes of its record (or file),
// which the record's text, the reader's views and the document made of it fit within, and a
// few megabytes that any document may take, however small (the rooms a reading starts with).
constexpr size_t kDocumentBudgetPerByte = 4;
constexpr size_t kDocumentBudgetFloor = size_t{4} << 20;
constexpr size_t DocumentBudget(size_t bytes, size_t perByte = kDocumentBudgetPerByte) {
  return perByte * bytes + kDocumentBudgetFloor;
}

}  // namespace orvane::host
