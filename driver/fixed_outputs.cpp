#include "driver/fixed_outputs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "component/host_value.h"
#include "driver/documents.h"
#include "registry/registry.h"

namespace orvane {

namespace {

// One fixed value: a scalar set in place (value and type code) or a string handed to
// the host in a block from its memory manager.
struct FixedValue {
  TYPEVAR type;    // VTYPE_UI1, VTYPE_I2, VTYPE_BOOL or VTYPE_PWSTR
  int16_t number;  // the byte, the integer or the flag
  WideView text;   // the string of a VTYPE_PWSTR value
};

constexpr FixedValue Byte(uint8_t byte) { return {VTYPE_UI1, byte, {}}; }
constexpr FixedValue Short(int16_t number) { return {VTYPE_I2, number, {}}; }
constexpr FixedValue Flag(bool flag) { return {VTYPE_BOOL, flag, {}}; }
constexpr FixedValue Text(WideView text) { return {VTYPE_PWSTR, 0, text}; }

struct FixedOutput {
  long method;
  int param;
  FixedValue value;
};

// Methods that write no parameter (OperationFN, PrintCheckDepositExcavation,
// PrintTextDocument) have no entry. Entries of one method stand in writing order.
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
    // The status document comes first, then the three counters.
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

// Where each method's entries stand in kFixedOutputs, so that a call goes straight to its
// own few entries instead of scanning the table.
struct OutputRange {
  size_t first = 0;
  size_t count = 0;
};

constexpr std::array<OutputRange, kMethodCount> RangesByMethod() {
  std::array<OutputRange, kMethodCount> ranges{};
  for (size_t i = 0; i < std::size(kFixedOutputs); ++i) {
    OutputRange& range = ranges[kFixedOutputs[i].method];
    if (range.count == 0) range.first = i;
    ++range.count;
  }
  return ranges;
}

constexpr std::array<OutputRange, kMethodCount> kOutputRanges = RangesByMethod();

constexpr bool EachMethodsEntriesStandTogether() {
  for (size_t i = 0; i < std::size(kFixedOutputs); ++i) {
    const OutputRange& range = kOutputRanges[kFixedOutputs[i].method];
    if (i < range.first || i >= range.first + range.count) return false;
  }
  return true;
}
static_assert(EachMethodsEntriesStandTogether(), "a method's outputs stand in one run");

// False when a string could not be handed to the host; the target is then VTYPE_EMPTY.
bool WriteFixedValue(IMemoryManager* memoryManager, const FixedValue& value, tVariant* target) {
  switch (value.type) {
    case VTYPE_PWSTR:
      return SetVariantString(memoryManager, value.text, target);
    case VTYPE_UI1:
      SetVariantByte(target, static_cast<uint8_t>(value.number));
      return true;
    case VTYPE_I2:
      SetVariantShort(target, value.number);
      return true;
    case VTYPE_BOOL:
      SetVariantBool(target, value.number != 0);
      return true;
    default:  // a type the table never holds
      return false;
  }
}

}  // namespace

bool WriteFixedOutputs(IMemoryManager* memoryManager, long method, tVariant* params) {
  if (method < 0 || method >= kMethodCount) return true;
  const OutputRange range = kOutputRanges[static_cast<size_t>(method)];
  bool delivered = true;
  for (size_t i = range.first; i < range.first + range.count; ++i) {
    const FixedOutput& output = kFixedOutputs[i];
    // Every output is written even after a string failed: the host gets all it can.
    delivered = WriteFixedValue(memoryManager, output.value, &params[output.param]) && delivered;
  }
  return delivered;
}

}  // namespace orvane
