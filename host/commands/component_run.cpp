/*
 * Takes a component from library file to finished call: loads it, attaches an object, looks up
 * names, fills parameters and picks the slot. Callers check error() right after construction,
 * since object() and memory() need the session that a failed load never makes. FindMethodEntry
 * then supplies the number, count and flag that FillParameters and CallMethod rely on.
 */
#include "host/commands/component_run.h"

#include <filesystem>

#include "unicode/utf.h"

namespace orvane::host {

std::optional<CommandError> LibraryToLoad(std::string& name) {
  namespace fs = std::filesystem;
  if (name.empty()) return CommandError{kExitUsage, "the library's name is empty"};
  const fs::path path = fs::u8path(name);
  if (path.has_parent_path()) return std::nullopt;
  // On POSIX addin.so becomes ./addin.so. The name is changed even when the check below fails, so
  // the message shows the path that was tried.
  name = (fs::path(".") / path).u8string();
  // A loader may still take a missing file for one of the system's own by its name (Wine
  // loads its built-in kernel32.dll for .\kernel32.dll).
  std::error_code status;
  // This overload does not throw; a path that cannot be examined counts as missing.
  if (!fs::exists(path, status)) {
    return CommandError{kExitFailure,
                        "cannot load " + name + ": no such file in the current folder"};
  }
  return std::nullopt;
}

AttachedComponent::AttachedComponent(const std::string& libraryPath) : library_(libraryPath) {
  if (!library_.IsOpen()) {
    error_ = CommandError{kExitFailure, library_.Error()};
    return;
  }
  session_.emplace(library_);
  if (!session_->IsOpen()) {
    error_ = CommandError{kExitFailure, "GetClassObject created no object"};
  } else if (!session_->Attach()) {
    error_ = CommandError{kExitFailure, "the object refused the connection or the memory manager"};
  }
}

AttachedComponent::~AttachedComponent() {
  // error_ is also set when Attach fails, so an object that refused the host gets no Done.
  if (!error_) object().Done();
  session_.reset();  // destroys the object while its library is still loaded
}

// Callers run this before the destructor sends Done, so blocks the component would free only then
// count as left. The result record must be released first.
std::optional<CommandError> AttachedComponent::CheckNoBlocksLeft() {
  const size_t left = session_->memory().LiveBlocks();
  if (left == 0) return std::nullopt;
  return CommandError{kExitFailure, "the component left " + std::to_string(left) +
                                        " host blocks unfreed"};
}

std::optional<CommandError> FindMethodEntry(const AddinObject& component, const std::string& name,
                                            MethodEntry& entry) {
  const std::u16string wide = FromUtf8(name);
  entry.number = component.FindMethod(wide.c_str());
  // A negative number means an unknown name, so the table is not asked about it.
  if (entry.number < 0) return CommandError{kExitUsage, "unknown method " + name};
  entry.paramCount = component.GetNParams(entry.number);
  entry.function = component.HasRetVal(entry.number);
  return std::nullopt;
}

std::optional<CommandError> SetPropertyByName(const AddinObject& component, const std::string& name,
                                              Argument& value) {
  const std::u16string wide = FromUtf8(name);
  const long number = component.FindProp(wide.c_str());
  if (number < 0) return CommandError{kExitUsage, "unknown property " + name};
  // A string record points into the caller's value, which outlives the SetPropVal call.
  Variant record = value.ToVariant();
  if (!component.SetPropVal(number, &record)) {
    return CommandError{kExitFailure, "SetPropVal refused the value of " + name};
  }
  return std::nullopt;
}

std::optional<CommandError> FillParameters(const AddinObject& component, const MethodEntry& method,
                                           std::vector<Argument>& arguments,
                                           ParameterArray& params) {
  const long given = static_cast<long>(arguments.size());
  if (given > method.paramCount) {
    return CommandError{kExitUsage, "the method takes " + std::to_string(method.paramCount) +
                                        " parameters, " + std::to_string(given) + " given"};
  }
  // With three parameters and two arguments, 0 and 1 come from the arguments and 2 from
  // GetParamDefValue. A typed "empty" counts as given: it passes an empty record and the default
  // is not asked for.
  for (long index = 0; index < method.paramCount; ++index) {
    if (index < given) {
      params[index] = arguments[index].ToVariant();
    } else if (!component.GetParamDefValue(method.number, index, &params[index])) {
      return CommandError{kExitUsage, "the method takes " + std::to_string(method.paramCount) +
                                          " parameters; parameter " + std::to_string(index) +
                                          " is missing and has no default (pass empty)"};
    }
  }
  return std::nullopt;
}

// A procedure leaves result as the caller set it. SlotName tests the same flag and must stay in
// step, or the printed slot would not be the one called.
bool CallMethod(const AddinObject& component, const MethodEntry& method, Variant& result,
                ParameterArray& params) {
  if (method.function) {
    return component.CallAsFunc(method.number, &result, params.data(), params.size());
  }
  return component.CallAsProc(method.number, params.data(), params.size());
}

const char* SlotName(const MethodEntry& method) {
  return method.function ? "CallAsFunc" : "CallAsProc";
}

}  // namespace orvane::host
