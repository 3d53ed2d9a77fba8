/*
 * Loads a component library, makes one object in a session, attaches it, then writes the object's
 * version, extension name, properties and methods to `out`. Each step needs the one before it, so
 * a library that does not open, an object that is not created or a refused attachment ends the run
 * at once with a message on `err` and exit code 1. The names the object hands over go through the
 * session's memory manager, which frees them as they are read. The count of live blocks is
 * therefore checked last, after Done.
 */
#include "host/info.h"

#include "host/addin.h"
#include "host/session.h"
#include "host/text.h"
#include "host/values.h"

namespace orvane::host {
namespace {

// Passed as the last argument of GetPropName and GetMethodName to choose which of the two names
// comes back.
constexpr long kEnglish = 0;
constexpr long kRussian = 1;

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// A name the component hands over in a host block, freed once read; "?" when it gave none.
std::string TakeName(RecordingMemoryManager& memory, const WideChar* block) {
  return block == nullptr ? "?" : ToUtf8(memory.TakeString(block));
}

// An unreadable property still gets its line, with "unreadable" in place of the value, so the
// numbers printed run from 0 to count - 1 without a gap.
void PrintProperties(Session& session, std::ostream& out) {
  const AddinObject component = session.object();
  const long count = component.GetNProps();
  out << "properties: " << count << "\n";
  for (long number = 0; number < count; ++number) {
    Variant value = EmptyVariant();
    const bool read = component.GetPropVal(number, &value);
    out << "  " << number << " " << TakeName(session.memory(), component.GetPropName(number, kEnglish))
        << " / " << TakeName(session.memory(), component.GetPropName(number, kRussian))
        << ": readable " << YesNo(component.IsPropReadable(number)) << ", writable "
        << YesNo(component.IsPropWritable(number)) << ", value "
        << (read ? Describe(value) : "unreadable") << "\n";
    // Describe has to read the value before this line gives its memory back.
    session.memory().ReleaseVariant(value);
  }
}

// Parameters without a default are passed over but keep their numbers: if only 1 and 2 of three
// have one, the text is "1=..., 2=...".
std::string Defaults(const AddinObject& component, long method, long params) {
  std::string defaults;
  for (long param = 0; param < params; ++param) {
    Variant value = EmptyVariant();
    if (!component.GetParamDefValue(method, param, &value)) continue;
    defaults += (defaults.empty() ? "" : ", ") + std::to_string(param) + "=" + Describe(value);
  }
  return defaults.empty() ? "none" : defaults;
}

void PrintMethods(Session& session, std::ostream& out) {
  const AddinObject component = session.object();
  const long count = component.GetNMethods();
  out << "methods: " << count << "\n";
  for (long number = 0; number < count; ++number) {
    const long params = component.GetNParams(number);
    out << "  " << number << " "
        << TakeName(session.memory(), component.GetMethodName(number, kEnglish)) << " / "
        << TakeName(session.memory(), component.GetMethodName(number, kRussian))
        << ": parameters " << params << ", defaults " << Defaults(component, number, params)
        << ", result " << YesNo(component.HasRetVal(number)) << "\n";
  }
}

}  // namespace

int PrintInfo(const std::string& libraryPath, std::ostream& out, std::ostream& err) {
  const AddinLibrary library(libraryPath);
  if (!library.IsOpen()) {
    err << "orvane-host: " << library.Error() << "\n";
    return 1;
  }
  out << "library: " << libraryPath << "\n";
  const WideChar* classNames = library.GetClassNames();
  out << "class names: " << (classNames ? ToUtf8(classNames) : "(none)") << "\n";

  // Declared after the library, so it is destroyed before the library it was made from.
  Session session(library);
  if (!session.IsOpen()) {
    err << "orvane-host: GetClassObject created no object\n";
    return 1;
  }
  if (!session.Attach()) {
    err << "orvane-host: the object refused the connection or the memory manager\n";
    return 1;
  }
  const AddinObject component = session.object();
  out << "info: " << component.GetInfo() << "\n";
  WideChar* extension = nullptr;
  // A refusal here does not stop the listing; it is remembered and turns into exit code 1 at the
  // end.
  const bool registered = component.RegisterExtensionAs(&extension);
  out << "extension: " << (registered ? TakeName(session.memory(), extension) : "(none)")
      << "\n";
  PrintProperties(session, out);
  PrintMethods(session, out);
  component.Done();

  // When the name is missing and blocks are left as well, the message speaks of the name.
  if (!registered || session.memory().LiveBlocks() != 0) {
    err << "orvane-host: " << (registered ? "blocks left unfreed" : "no extension name")
        << "\n";
    return 1;
  }
  return 0;
}

}  // namespace orvane::host
