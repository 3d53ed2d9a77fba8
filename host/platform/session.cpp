/*
 * Ties a component object's lifetime to one slot, filled by the factory and emptied on
 * destruction.
 */
#include "host/platform/session.h"

namespace orvane::host {

Session::Session(const AddinLibrary& library, const std::u16string& className)
    : library_(library) {
  library_.GetClassObject(className.c_str(), &slot_);
}

Session::~Session() {
  if (slot_ != nullptr) library_.DestroyObject(&slot_);
}

bool Session::Attach() {
  const AddinObject component = object();
  const bool initialised = component.Init(connection_.Interface());
  // Called even when Init answered false; the answers are combined afterwards.
  const bool managed = component.SetMemManager(memory_.Interface());
  return initialised && managed;
}

}  // namespace orvane::host
