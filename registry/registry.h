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
