// The four properties: EquipmentType, Logging, OutputToConsole, LoggingFile.
#include <utility>

#include "component/host_value.h"
#include "registry/names.h"
#include "registry/registry.h"

namespace orvane {

namespace {

constexpr const WCHAR_T* kEnglishNames[kPropertyCount] = {
    u"EquipmentType",
    u"Logging",
    u"OutputToConsole",
    u"LoggingFile",
};

constexpr const WCHAR_T* kRussianNames[kPropertyCount] = {
    u"ТипОборудования",
    u"Логирование",
    u"ВыводитьВКонсоль",
    u"ФайлЛога",
};

constexpr NameTable kProperties = {kEnglishNames, kRussianNames, kPropertyCount};

// The boolean properties take the value area's first byte, whatever the type code says.
bool FirstByteSet(const tVariant& value) {
  return reinterpret_cast<const unsigned char*>(&value)[0] != 0;
}

bool WriteText(WideString& field, const tVariant& value) {
  if (value.vt != VTYPE_PWSTR || !value.pwstrVal) return false;
  field = value.pwstrVal;  // up to the first zero unit; the stated length is not trusted
  return true;
}

}  // namespace

long FindPropertyNumber(const WCHAR_T* name) { return FindName(kProperties, name); }

const WCHAR_T* PropertyName(long number, long alias) { return NameOf(kProperties, number, alias); }

bool ReadProperty(const COrvane& object, long number, tVariant* value) {
  if (!value) return false;
  switch (number) {
    case kPropEquipmentType:
      return SetVariantString(object.memoryManager, object.equipmentType, value);
    case kPropLogging:
      SetVariantBool(value, object.logging);
      return true;
    case kPropOutputToConsole:
      SetVariantBool(value, object.outputToConsole);
      return true;
    case kPropLoggingFile:
      return SetVariantString(object.memoryManager, object.loggingFile.path(), value);
    default:
      return false;
  }
}

bool WriteProperty(COrvane& object, long number, const tVariant* value) {
  if (!value) return false;
  switch (number) {
    case kPropEquipmentType:
      return WriteText(object.equipmentType, *value);
    case kPropLogging:
      object.logging = FirstByteSet(*value);
      return true;
    case kPropOutputToConsole:
      object.outputToConsole = FirstByteSet(*value);
      return true;
    case kPropLoggingFile: {
      // The system's name of the file is made here, once, not for every record.
      WideString path;
      if (!WriteText(path, *value)) return false;
      object.loggingFile = LogFile(std::move(path));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orvane
