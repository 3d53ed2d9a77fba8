// What the fiscal operations do beyond their fixed outputs: two of them hand over a
// document, and six leave a trace (a log record, and for the three that carry a document a
// console echo). Their results and scalar outputs are set by RunFiscalMethod.
#include "component/host_value.h"
#include "driver/methods.h"

namespace orvane {

namespace {

void TraceOperation(COrvane& driver, const TraceEntry& entry, const tVariant* params) {
  const bool hasDocument = entry.documentParam >= 0;
  // The log reads the document in the pass that forms its record, up to the terminator, into
  // a record sized from the length the host states.
  const WCHAR_T* document =
      hasDocument ? StringParameterText(params[entry.documentParam]) : nullptr;
  const size_t statedUnits = hasDocument ? StatedStringLength(params[entry.documentParam]) : 0;
  if (driver.logging) {
    WriteTraceRecord(driver.loggingFile, entry.header, document, driver.tray(), statedUnits);
  }
  // The echo depends on its own flag alone, not on the log or its outcome.
  if (hasDocument && driver.outputToConsole) EchoToConsole(driver.console, ViewOf(document));
}

}  // namespace

bool FinishFiscalMethod(COrvane& driver, const MethodPlan& plan, tVariant* params) {
  const bool delivered = HandOverTexts(driver.memoryManager, plan, params);
  if (plan.trace) TraceOperation(driver, *plan.trace, params);
  return delivered;
}

}  // namespace orvane
