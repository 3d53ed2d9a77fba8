// The host's two call slots. A slot that does not serve a number answers false and
// touches nothing: no field, no parameter, not the result.
#include "driver/driver.h"

#include "component/host_value.h"
#include "driver/methods.h"
#include "registry/registry.h"

namespace orvane {

// GetError (8) is served by neither slot: the host sees every call of it fail.
bool CallDriverProc(COrvane& driver, long method, tVariant* params) {
  switch (method) {
    case kDisconnect:
      Disconnect(driver);
      return true;
    case kGetDescription:
      return GetDescription(driver, params);
    case kGetMoreActions:
      return GetMoreActions(driver, params);
    case kGetParameters:
      return GetParameters(driver, params);
    case kSetParameters:
      SetParameters(driver, params);  // a procedure call succeeds even for a non-string name
      return true;
    case kGetDriverDescription:
      return GetDriverDescription(driver, params);
    default:
      return false;
  }
}

bool CallDriverFunc(COrvane& driver, long method, tVariant* result, tVariant* params) {
  switch (method) {
    case kConnect:
      Connect(driver, result);
      return true;
    case kGetVersion:
      return GetVersion(driver, result);
    case kSetParameters:
      if (!SetParameters(driver, params)) return false;  // the result stays as it came
      SetVariantBool(result, true);
      return true;
    case kTestDevice:
      TestDevice(result);
      return true;
    case kGetInterfaceRevision:
      GetInterfaceRevision(result);
      return true;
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
      return RunFiscalMethod(driver, method, result, params);
    default:
      return false;
  }
}

}  // namespace orvane
