// The driver methods behind the call slots. Each returns what its slot returns: true,
// unless a string it owes the host could not be handed over.
#pragma once

#include "component/host_value.h"
#include "component/orvane.h"
#include "driver/method_plans.h"

namespace orvane {

// Device service methods.
bool Connect(COrvane& driver, tVariant* result);
void Disconnect(COrvane& driver);
bool GetVersion(COrvane& driver, tVariant* result);
bool GetDescription(COrvane& driver, const MethodPlan& plan, tVariant* params);
bool GetMoreActions(COrvane& driver, tVariant* params);
bool GetParameters(COrvane& driver, tVariant* params);
bool GetDriverDescription(COrvane& driver, tVariant* params);
// Stores parameter 1 under the property that parameter 0 names. False when parameter 0
// is not a wide string; an unknown name or a refused value is not reported. A function
// call (result not null) then gets the result true.
bool SetParameters(COrvane& driver, const tVariant* params, tVariant* result);
bool TestDevice(tVariant* result);
bool GetInterfaceRevision(tVariant* result);

// The strings a fiscal operation hands over and its trace, as the object's flags ask for it:
// the log record and the console echo. Runs after the result and the scalars are set, and
// changes none of them. False when a string could not be handed over.
bool FinishFiscalMethod(COrvane& driver, const MethodPlan& plan, tVariant* params);

// Fiscal operation methods 11 to 20: result, fixed outputs, then the trace. Inline: a call
// with no string to hand over and no trace to leave is a few stores, which cost less than
// a call, and needs no stack frame.
inline bool RunFiscalMethod(COrvane& driver, const MethodPlan& plan, tVariant* result,
                            tVariant* params) {
  SetVariantBool(result, true);
  SetScalars(plan, params);
  const bool traced = plan.trace && (driver.logging || driver.outputToConsole);
  if (plan.textCount == 0 && !traced) return true;
  return FinishFiscalMethod(driver, plan, params);
}

}  // namespace orvane
