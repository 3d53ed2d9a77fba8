// What a call of each method needs, found by its number in one step: how many records the
// host must pass, the values the method always writes into its parameters, and its trace.
#pragma once

#include <array>
#include <cstdint>

#include "component/addin_interface.h"
#include "component/host_value.h"
#include "component/wide.h"
#include "registry/registry.h"
#include "trace/trace.h"

namespace orvane {

// A fixed output as a call writes it: the scalars are set in place first, then the strings
// are handed over, each kind in the order of the table of fixed outputs. The parameters are
// distinct, so the host sees the same values as in the table's order.
struct TextOutput {
  int param;
  WideView text;
};

struct ScalarOutput {
  int param;
  TYPEVAR type;    // VTYPE_UI1, VTYPE_I2 or VTYPE_BOOL
  int16_t number;  // the byte, the integer or the flag
};

constexpr uint32_t kMostTextOutputs = 4;    // GetDescription
constexpr uint32_t kMostScalarOutputs = 3;  // GetDescription, GetCurrentStatus, the receipts

struct MethodPlan {
  long paramCount;  // the records a call must pass at least
  uint32_t textCount;
  uint32_t scalarCount;
  TextOutput texts[kMostTextOutputs];
  ScalarOutput scalars[kMostScalarOutputs];
  const TraceEntry* trace;  // null for a method that is never traced
};

// Indexed by method number; made from the method table, the fixed outputs and the trace
// table when the component is compiled.
extern const std::array<MethodPlan, kMethodCount> kMethodPlans;

// The plan of method, or null for a number outside the method table or a call that passes
// fewer records than the method takes: such a call touches nothing.
inline const MethodPlan* PlanForCall(long method, long count) {
  if (method < 0 || method >= kMethodCount) return nullptr;
  const MethodPlan& plan = kMethodPlans[static_cast<size_t>(method)];
  return count >= plan.paramCount ? &plan : nullptr;
}

// Hands the plan's strings to the host. False when any of them could not be handed over;
// the others stand.
bool HandOverTexts(IMemoryManager* memoryManager, const MethodPlan& plan, tVariant* params);

// Sets the plan's scalars in place: value and type code; a byte and a flag share the first
// byte of the value area.
inline void SetScalars(const MethodPlan& plan, tVariant* params) {
  for (uint32_t i = 0; i < plan.scalarCount; ++i) {
    const ScalarOutput& output = plan.scalars[i];
    tVariant& target = params[output.param];
    if (output.type == VTYPE_I2) {
      target.shortVal = output.number;
    } else {
      target.ui8Val = static_cast<uint8_t>(output.number);
    }
    target.vt = output.type;
  }
}

// Writes every fixed output parameter of the plan's method. False when a string could not be
// handed over (that parameter is then VTYPE_EMPTY); every other output is written all the same.
inline bool WriteFixedOutputs(IMemoryManager* memoryManager, const MethodPlan& plan,
                              tVariant* params) {
  SetScalars(plan, params);
  return HandOverTexts(memoryManager, plan, params);
}

}  // namespace orvane
