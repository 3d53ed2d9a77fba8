// Test hooks of the trace: a test puts its own function in place of an outward call to
// watch what the trace asks for. Each setter returns the function it replaced.
#pragma once

#include "component/wide.h"

namespace orvane {

// The notice that WriteTraceRecord shows when it cannot store a record.
using TrayBalloonFunction = void (*)(void* window, void* icon, WideView text);
TrayBalloonFunction ReplaceTrayBalloonForTesting(TrayBalloonFunction replacement);

}  // namespace orvane
