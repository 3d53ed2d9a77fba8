// What the common trace code asks of the operating system: one narrow call per concern.
// Each is implemented once per platform, in the *_win.cpp and *_posix.cpp files beside it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "component/wide.h"
#include "trace/trace.h"

namespace orvane {

// The bytes of one log record in one block of memory, which is never zero-filled: a pass
// writes straight into the room it has reserved, then moves the end past what it wrote.
class RecordBuffer {
 public:
  RecordBuffer() = default;
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;
  ~RecordBuffer() {
    if (block_ != inline_) std::free(block_);
  }

  // Room for at least bytes more past the end. A record is planned once, from its document's
  // length; only a text that proves longer than planned grows the block again, to twice its
  // size or more. False when memory ran out; the bytes so far stay.
  bool Reserve(size_t bytes);
  // Within reserved room.
  void Append(std::string_view bytes);
  size_t Room() const { return capacity_ - size_; }
  char* end() { return block_ + size_; }
  void MoveEndTo(char* end) { size_ = static_cast<size_t>(end - block_); }
  std::string_view bytes() const { return {block_, size_}; }

 private:
  // A short record, the usual receipt, is formed on the caller's stack: its call then costs
  // no allocation, and the same work whatever state the heap is in.
  static constexpr size_t kInlineBytes = 4096;

  char* block_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = kInlineBytes;
  char inline_[kInlineBytes];
};

// The room AppendDocument needs for a document of units units: with that much reserved, it
// converts the document in one pass, allocating nothing.
size_t DocumentRoom(size_t units);

// Appends the document's text in the system's 8-bit code page, with each line feed stored
// as CR LF, reading the host string up to its terminator. False when memory ran out.
bool AppendDocument(const WCHAR_T* document, RecordBuffer& record);

// The name the system opens for path, made when LoggingFile is set; false if the path has
// no exact form in the system's encoding.
bool ToSystemFileName(const WideString& path, SystemFileName& name);

// Appends bytes to the end of the named file, creating it if it is missing: records of
// several writers never interleave. True only if every byte was stored.
bool AppendToLogFile(const SystemFileName& name, std::string_view bytes);

}  // namespace orvane
