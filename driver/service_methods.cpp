// Connect, Disconnect, the driver's identity and settings form, SetParameters.
// None of them looks at connected: they behave alike before, during and after a session.
#include "component/host_value.h"
#include "driver/documents.h"
#include "driver/methods.h"
#include "registry/registry.h"

namespace orvane {

namespace {

constexpr WideView kDriverVersion = u"" ORVANE_COMPONENT_VERSION;
constexpr int16_t kInterfaceRevision = 2004;
constexpr WideView kConnectedNotice = u"Драйвер подключен.";

bool HandOverAdditionalActions(IMemoryManager* memoryManager, tVariant* target) {
  return SetVariantString(memoryManager, kAdditionalActionsDocument, target);
}

using DocumentBuilder = bool (*)(IMemoryManager*, tVariant*);

// Methods 4, 5 and 10 answer only into a parameter that already holds a string; any
// other parameter is left as it came.
bool AnswerIntoStringParameter(COrvane& driver, tVariant& param, DocumentBuilder build) {
  return param.vt != VTYPE_PWSTR || build(driver.memoryManager, &param);
}

}  // namespace

bool Connect(COrvane& driver, tVariant* result) {
  driver.connected = true;
  // Reloaded on every Connect; the balloon depends on nothing but the icon and window.
  driver.trayIcon = LoadTrayIcon(driver.moduleHandle);
  ShowTrayBalloon(driver.trayWindow, driver.trayIcon, kConnectedNotice);
  SetVariantBool(result, driver.connected);
  return true;
}

void Disconnect(COrvane& driver) {
  driver.connected = false;
  ReleaseEchoConsole(driver.console);
}

bool GetVersion(COrvane& driver, tVariant* result) {
  return SetVariantString(driver.memoryManager, kDriverVersion, result);
}

bool GetDescription(COrvane& driver, const MethodPlan& plan, tVariant* params) {
  return WriteFixedOutputs(driver.memoryManager, plan, params);
}

bool GetMoreActions(COrvane& driver, tVariant* params) {
  return AnswerIntoStringParameter(driver, params[0], HandOverAdditionalActions);
}

bool GetParameters(COrvane& driver, tVariant* params) {
  return AnswerIntoStringParameter(driver, params[0], BuildSettingsXml);
}

bool GetDriverDescription(COrvane& driver, tVariant* params) {
  return AnswerIntoStringParameter(driver, params[0], BuildDriverDescriptionXml);
}

bool SetParameters(COrvane& driver, const tVariant* params, tVariant* result) {
  if (params[0].vt != VTYPE_PWSTR) return false;  // a function's result stays as it came
  // WriteProperty refuses -1 and a non-string value for a string property; the host's
  // layer is not told, as with a property set directly.
  WriteProperty(driver, FindPropertyNumber(params[0].pwstrVal), &params[1]);
  if (result) SetVariantBool(result, true);
  return true;
}

bool TestDevice(tVariant* result) {
  SetVariantBool(result, true);
  return true;
}

bool GetInterfaceRevision(tVariant* result) {
  SetVariantShort(result, kInterfaceRevision);
  return true;
}

}  // namespace orvane
