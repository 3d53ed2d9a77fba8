// One component object as the platform runs it: created through the library's factory,
// handed the host's connection and memory manager, destroyed when the session ends.
#pragma once

#include <string>

#include "host/platform/addin.h"
#include "host/platform/connection.h"
#include "host/platform/memory_manager.h"

namespace orvane::host {

class Session {
 public:
  // Creates the object; IsOpen() tells whether the factory made one.
  explicit Session(const AddinLibrary& library, const std::u16string& className = u"COrvane");
  // Destroys the object through DestroyObject unless it is gone already.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool IsOpen() const { return slot_ != nullptr; }
  // Init with the failing connection and setMemManager with the recording manager: both
  // must answer true.
  bool Attach();
  // The object is no longer the session's to destroy (a test destroyed it another way).
  void Forget() { slot_ = nullptr; }

  AddinObject object() const { return AddinObject(slot_); }
  void** slot() { return &slot_; }
  RecordingMemoryManager& memory() { return memory_; }
  FailingConnection& connection() { return connection_; }

 private:
  const AddinLibrary& library_;
  void* slot_ = nullptr;
  RecordingMemoryManager memory_;
  FailingConnection connection_;
};

}  // namespace orvane::host
