// The table of fixed outputs, and the method plans made from it, the method table and the
// trace table when the component is compiled.
#include "driver/method_plans.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "component/host_value.h"
#include "driver/documents.h"

namespace orvane {

namespace {

// One fixed value: a scalar set in place (value and type code) or a string handed to the
// host in a block from its memory manager.
struct FixedValue {
  TYPEVAR type;    // VTYPE_UI1, VTYPE_I2, VTYPE_BOOL or VTYPE_PWSTR
  int16_t number;  // the byte, the integer or the flag
  WideView text;   // the string of a VTYPE_PWSTR value
};

struct FixedOutput {
  long method;
  int param;
  FixedValue value;
};

constexpr FixedValue Byte(uint8_t byte) { return {VTYPE_UI1, byte, {}}; }
constexpr FixedValue Short(int16_t number) { return {VTYPE_I2, number, {}}; }
constexpr FixedValue Flag(bool flag) { return {VTYPE_BOOL, flag, {}}; }
constexpr FixedValue Text(WideView text) { return {VTYPE_PWSTR, 0, text}; }

// Methods that write no parameter (OperationFN, PrintCheckDepositExcavation,
// PrintTextDocument) have no entry. A call sets a method's scalars, then hands over its
// strings, each in the order of its entries here.
constexpr FixedOutput kFixedOutputs[] = {
    {kGetDescription, 0, Text(u"Эмулятор ККТ с передачей данных.")},
    {kGetDescription, 1, Text(u"Драйвер эмулятора ККТ.")},
    {kGetDescription, 2, Text(u"ККТ")},
    {kGetDescription, 3, Short(2004)},
    {kGetDescription, 4, Flag(true)},
    {kGetDescription, 5, Flag(true)},
    {kGetDescription, 6, Text(u"")},

    {kGetLineWidth, 1, Byte(55)},
    {kGetDataKKT, 1, Text(kKktDataDocument)},
    // The status document and the three counters.
    {kGetCurrentStatus, 4, Text(kStatusDocument)},
    {kGetCurrentStatus, 1, Byte(1)},
    {kGetCurrentStatus, 2, Byte(1)},
    {kGetCurrentStatus, 3, Byte(1)},
    {kOpenShift, 3, Byte(1)},
    {kOpenShift, 4, Byte(1)},
    {kCloseShift, 3, Byte(1)},
    {kCloseShift, 4, Byte(1)},
    {kCheckFiscalization, 3, Byte(1)},
    {kCheckFiscalization, 4, Byte(1)},
    {kCheckFiscalization, 5, Flag(true)},
    // The correction receipt's document is parameter 1, so its outputs stand one
    // position lower than the receipt's.
    {kCorrectionCheckFiscalization, 2, Byte(1)},
    {kCorrectionCheckFiscalization, 3, Byte(1)},
    {kCorrectionCheckFiscalization, 4, Flag(true)},
};

constexpr std::array<MethodPlan, kMethodCount> MakePlans() {
  std::array<MethodPlan, kMethodCount> plans{};
  for (long method = 0; method < kMethodCount; ++method) {
    MethodPlan& plan = plans[static_cast<size_t>(method)];
    plan.paramCount = kMethodShapes[method].paramCount;
    plan.trace = FindTraceEntry(method);
  }
  for (const FixedOutput& output : kFixedOutputs) {
    MethodPlan& plan = plans[static_cast<size_t>(output.method)];
    // Past the room a plan has, the index fails the constant evaluation: the build stops.
    if (output.value.type == VTYPE_PWSTR) {
      plan.texts[plan.textCount++] = {output.param, output.value.text};
    } else {
      plan.scalars[plan.scalarCount++] = {output.param, output.value.type, output.value.number};
    }
  }
  return plans;
}

constexpr bool OutputsStayWithinTheParameters() {
  for (const FixedOutput& output : kFixedOutputs) {
    if (output.param >= kMethodShapes[output.method].paramCount) return false;
  }
  for (const TraceEntry& entry : kTraceTable) {
    if (entry.documentParam >= kMethodShapes[entry.method].paramCount) return false;
  }
  return true;
}
static_assert(OutputsStayWithinTheParameters(), "every parameter written or read is counted");

}  // namespace

constexpr std::array<MethodPlan, kMethodCount> kMethodPlans = MakePlans();

bool HandOverTexts(IMemoryManager* memoryManager, const MethodPlan& plan, tVariant* params) {
  bool delivered = true;
  for (uint32_t i = 0; i < plan.textCount; ++i) {
    const TextOutput& output = plan.texts[i];
    // Every string is tried even after one failed: the host gets all it can.
    delivered = SetVariantString(memoryManager, output.text, &params[output.param]) && delivered;
  }
  return delivered;
}

}  // namespace orvane
