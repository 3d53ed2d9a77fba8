// The values the driver methods always write into their parameters.
#pragma once

#include "component/addin_interface.h"

namespace orvane {

// Writes every fixed output parameter of method, in the order the host's layer expects
// them. False when any string among them could not be handed over; the others stand.
bool WriteFixedOutputs(IMemoryManager* memoryManager, long method, tVariant* params);

}  // namespace orvane
