/*
 * Loads a library, puts the interface's questions to its component object and prints the answers
 * as text. PrintInfo owns the AttachedComponent for the whole run, and the printing functions
 * borrow its object and its recording memory manager. Names and property values go back through
 * that manager as they are read, which is why the check for leftover blocks comes last.
 */
#include "host/commands/info.h"

#include "host/commands/command_error.h"
#include "host/commands/component_run.h"
#include "host/platform/values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr long kEnglish = 0;
constexpr long kRussian = 1;

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// A name the component hands over in a host block, freed once read; "?" when it gave none.
std::string TakeName(RecordingMemoryManager& memory, const WideChar* block) {
  return block == nullptr ? "?" : ToUtf8(memory.TakeString(block));
}

void PrintProperties(const AddinObject& component, RecordingMemoryManager& memory,
                     std::ostream& out) {
  const long count = component.GetNProps();
  out << "properties: " << count << "\n";
  for (long number = 0; number < count; ++number) {
    // Starts empty for each property, so a refused read cannot show the value of the one before.
    Variant value = EmptyVariant();
    const bool read = component.GetPropVal(number, &value);
    out << "  " << number << " " << TakeName(memory, component.GetPropName(number, kEnglish))
        << " / " << TakeName(memory, component.GetPropName(number, kRussian))
        << ": readable " << YesNo(component.IsPropReadable(number)) << ", writable "
        << YesNo(component.IsPropWritable(number)) << ", value "
        << (read ? Describe(value) : "unreadable") << "\n";
    // Comes after Describe has read the value, and runs for a refused read too, in case the
    // component wrote to the variant before answering false.
    memory.ReleaseVariant(value);
  }
}

std::string Defaults(const AddinObject& component, long method, long params) {
  std::string defaults;
  for (long param = 0; param < params; ++param) {
    Variant value = EmptyVariant();
    // A parameter without a default is skipped, but the others keep their own index: three
    // parameters with a default on the last alone give "2=" and its value.
    if (!component.GetParamDefValue(method, param, &value)) continue;
    defaults += (defaults.empty() ? "" : ", ") + std::to_string(param) + "=" + Describe(value);
  }
  return defaults.empty() ? "none" : defaults;
}

void PrintMethods(const AddinObject& component, RecordingMemoryManager& memory,
                  std::ostream& out) {
  const long count = component.GetNMethods();
  out << "methods: " << count << "\n";
  for (long number = 0; number < count; ++number) {
    const long params = component.GetNParams(number);
    out << "  " << number << " "
        << TakeName(memory, component.GetMethodName(number, kEnglish)) << " / "
        << TakeName(memory, component.GetMethodName(number, kRussian))
        << ": parameters " << params << ", defaults " << Defaults(component, number, params)
        << ", result " << YesNo(component.HasRetVal(number)) << "\n";
  }
}

}  // namespace

int PrintInfo(const std::string& libraryPath, std::ostream& out, std::ostream& err) {
  AttachedComponent component(libraryPath);
  // Nothing below may use the library or the object until this has passed.
  if (component.error()) return ReportError(*component.error(), err);
  out << "library: " << libraryPath << "\n";
  const WideChar* classNames = component.library().GetClassNames();
  out << "class names: " << (classNames ? ToUtf8(classNames) : "(none)") << "\n";

  const AddinObject object = component.object();
  out << "info: " << object.GetInfo() << "\n";
  WideChar* extension = nullptr;
  const bool registered = object.RegisterExtensionAs(&extension);
  out << "extension: " << (registered ? TakeName(component.memory(), extension) : "(none)")
      << "\n";
  PrintProperties(object, component.memory(), out);
  PrintMethods(object, component.memory(), out);

  // Reported only now, so that the properties and methods are printed even for a component without
  // an extension name. It returns ahead of the block check, so one error at most is written.
  if (!registered) return ReportError({kExitFailure, "no extension name"}, err);
  if (auto error = component.CheckNoBlocksLeft()) return ReportError(*error, err);
  return kExitSuccess;
}

}  // namespace orvane::host
