// The fiscal operations of the emulated register: fixed results and outputs, and for six
// of them a trace (log record, and for the three that carry a document a console echo).
#include "component/host_value.h"
#include "driver/fixed_outputs.h"
#include "driver/methods.h"

namespace orvane {

namespace {

// Runs after the result and outputs are complete; nothing here changes them.
void TraceOperation(COrvane& driver, const TraceEntry& entry, const tVariant* params) {
  const bool hasDocument = entry.documentParam >= 0;
  const WideView document = hasDocument ? StringParameter(params[entry.documentParam]) : WideView();
  if (driver.logging) {
    WriteTraceRecord(driver.loggingFile, entry.header, hasDocument ? &document : nullptr,
                     driver.tray());
  }
  // The echo depends on its own flag alone, not on the log or its outcome.
  if (hasDocument && driver.outputToConsole) EchoToConsole(driver.console, document);
}

}  // namespace

bool RunFiscalMethod(COrvane& driver, long method, tVariant* result, tVariant* params) {
  SetVariantBool(result, true);
  const bool delivered = WriteFixedOutputs(driver.memoryManager, method, params);
  if (const TraceEntry* entry = FindTraceEntry(method)) TraceOperation(driver, *entry, params);
  return delivered;
}

}  // namespace orvane
