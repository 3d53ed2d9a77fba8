// The bilingual property and method tables and their lookups.
#pragma once

#include "component/orvane.h"

namespace orvane {

enum PropertyNumber : long {
  kPropEquipmentType = 0,
  kPropLogging = 1,
  kPropOutputToConsole = 2,
  kPropLoggingFile = 3,
  kPropertyCount = 4,
};

enum MethodNumber : long {
  kConnect = 0,
  kDisconnect,
  kGetVersion,
  kGetDescription,
  kGetMoreActions,
  kGetParameters,
  kSetParameters,
  kTestDevice,
  kGetError,
  kGetInterfaceRevision,
  kGetDriverDescription,
  kGetLineWidth,
  kGetDataKKT,
  kGetCurrentStatus,
  kOperationFN,
  kOpenShift,
  kCloseShift,
  kPrintCheckDepositExcavation,
  kCheckFiscalization,
  kPrintTextDocument,
  kCorrectionCheckFiscalization,
  kMethodCount,
};

// How many parameters a method takes and whether it returns a value, by method number: the
// registry answers the host's questions from it, and the call slots check each call against it.
struct MethodShape {
  long paramCount;
  bool hasResult;
};

inline constexpr MethodShape kMethodShapes[kMethodCount] = {
    {1, true},  {1, false}, {0, true},  {7, false}, {1, false}, {1, false}, {2, true},
    {2, true},  {0, false}, {0, true},  {1, false}, {2, true},  {2, true},  {5, true},
    {3, true},  {5, true},  {5, true},  {3, true},  {7, true},  {2, true},  {6, true},
};

// Number of the property or method named exactly so (English names first), or -1.
long FindPropertyNumber(const WCHAR_T* name);
long FindMethodNumber(const WCHAR_T* name);

// The name under alias 0 (English) or 1 (Russian); null for any other number or alias.
const WCHAR_T* PropertyName(long number, long alias);
const WCHAR_T* MethodName(long number, long alias);

// Method table lookups; 0 and false outside 0 to 20.
long MethodParamCount(long number);
bool MethodHasResult(long number);
// Writes the default value of a parameter, if it has one, into value (VTYPE_EMPTY if not).
bool MethodParamDefault(long number, long param, tVariant* value);

// Reading and writing the four properties of an object.
bool ReadProperty(const COrvane& object, long number, tVariant* value);
bool WriteProperty(COrvane& object, long number, const tVariant* value);

}  // namespace orvane
