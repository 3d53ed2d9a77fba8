// A component object made the way the platform makes one, for the commands that use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/commands/arguments.h"
#include "host/commands/command_error.h"
#include "host/platform/addin.h"
#include "host/platform/session.h"
#include "host/platform/values.h"

namespace orvane::host {

// The library a command line names, as the loader is to take it: a name without a folder
// is the file in the current folder, as a user typing it expects, not one the system's
// search would find elsewhere (libc.so.6). An empty name is a usage error.
std::optional<CommandError> LibraryToLoad(std::string& name);

// Loads the library, creates an object and hands it the host's connection and memory
// manager. When it goes, the object gets Done and is destroyed, then the library unloads.
class AttachedComponent {
 public:
  explicit AttachedComponent(const std::string& libraryPath);
  ~AttachedComponent();
  AttachedComponent(const AttachedComponent&) = delete;
  AttachedComponent& operator=(const AttachedComponent&) = delete;

  // Why there is no attached object (the system's reason when the library did not load).
  const std::optional<CommandError>& error() const { return error_; }
  const AddinLibrary& library() const { return library_; }
  AddinObject object() const { return session_->object(); }
  RecordingMemoryManager& memory() { return session_->memory(); }
  // A failure when the component kept host blocks it should have handed back or freed.
  std::optional<CommandError> CheckNoBlocksLeft();

 private:
  AddinLibrary library_;
  std::optional<Session> session_;
  std::optional<CommandError> error_;
};

// A method as the method table describes it.
struct MethodEntry {
  long number;
  long paramCount;
  bool function;  // HasRetVal: called through CallAsFunc, otherwise CallAsProc
};

// FindMethod with a name in either language, then the table's count and result flag.
std::optional<CommandError> FindMethodEntry(const AddinObject& component, const std::string& name,
                                            MethodEntry& entry);

// FindProp with a name in either language, then SetPropVal with the value.
std::optional<CommandError> SetPropertyByName(const AddinObject& component, const std::string& name,
                                              Argument& value);

// Parameters 0 to count-1 from the arguments in order; missing trailing ones take their
// GetParamDefValue. More arguments than the count, or a missing one without a default, is a
// usage error. The arguments must outlive the array's string records.
std::optional<CommandError> FillParameters(const AddinObject& component, const MethodEntry& method,
                                           std::vector<Argument>& arguments,
                                           ParameterArray& params);

// The slot the table implies, CallAsFunc or CallAsProc; its answer.
bool CallMethod(const AddinObject& component, const MethodEntry& method, Variant& result,
                ParameterArray& params);
const char* SlotName(const MethodEntry& method);

}  // namespace orvane::host
