// The driver methods behind the call slots. Each returns what its slot returns: true,
// unless a string it owes the host could not be handed over.
#pragma once

#include "component/orvane.h"

namespace orvane {

// Device service methods.
void Connect(COrvane& driver, tVariant* result);
void Disconnect(COrvane& driver);
bool GetVersion(COrvane& driver, tVariant* result);
bool GetDescription(COrvane& driver, tVariant* params);
bool GetMoreActions(COrvane& driver, tVariant* params);
bool GetParameters(COrvane& driver, tVariant* params);
bool GetDriverDescription(COrvane& driver, tVariant* params);
// Stores parameter 1 under the property that parameter 0 names. False when parameter 0
// is not a wide string; an unknown name or a refused value is not reported.
bool SetParameters(COrvane& driver, const tVariant* params);
void TestDevice(tVariant* result);
void GetInterfaceRevision(tVariant* result);

// Fiscal operation methods 11 to 20: result, fixed outputs, then the trace.
bool RunFiscalMethod(COrvane& driver, long method, tVariant* result, tVariant* params);

}  // namespace orvane
