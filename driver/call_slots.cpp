// The host's two call slots. A slot that does not serve a number, or is passed fewer
// records than the method takes, answers false and touches nothing: no field, no
// parameter, not the result.
#include "driver/driver.h"

#include "component/host_value.h"
#include "driver/method_plans.h"
#include "driver/methods.h"
#include "registry/registry.h"

namespace orvane {

// GetError (8) is served by neither slot: the host sees every call of it fail.
bool CallDriverProc(COrvane& driver, long method, tVariant* params, long count) {
  const MethodPlan* plan = PlanForCall(method, count);
  if (!plan) return false;
  switch (method) {
    case kDisconnect:
      Disconnect(driver);
      return true;
    case kGetDescription:
      return GetDescription(driver, *plan, params);
    case kGetMoreActions:
      return GetMoreActions(driver, params);
    case kGetParameters:
      return GetParameters(driver, params);
    case kSetParameters:
      SetParameters(driver, params, nullptr);  // a procedure succeeds even for a non-string name
      return true;
    case kGetDriverDescription:
      return GetDriverDescription(driver, params);
    default:
      return false;
  }
}

bool CallDriverFunc(COrvane& driver, long method, tVariant* result, tVariant* params,
                    long count) {
  const MethodPlan* plan = PlanForCall(method, count);
  if (!plan) return false;
  switch (method) {
    case kConnect:
      return Connect(driver, result);
    case kGetVersion:
      return GetVersion(driver, result);
    case kSetParameters:
      return SetParameters(driver, params, result);  // false for a non-string name
    case kTestDevice:
      return TestDevice(result);
    case kGetInterfaceRevision:
      return GetInterfaceRevision(result);
    case kGetLineWidth:
    case kGetDataKKT:
    case kGetCurrentStatus:
    case kOperationFN:
    case kOpenShift:
    case kCloseShift:
    case kPrintCheckDepositExcavation:
    case kCheckFiscalization:
    case kPrintTextDocument:
    case kCorrectionCheckFiscalization:
      return RunFiscalMethod(driver, *plan, result, params);
    default:
      return false;
  }
}

}  // namespace orvane
