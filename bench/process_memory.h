// The process's resident memory as the kernel counts it.
#pragma once

namespace orvane::bench {

struct ResidentMemory {
  long currentKiB = -1;  // -1: not known on this system
  long peakKiB = -1;     // the high-water mark since the start or the last reset
};

ResidentMemory ReadResidentMemory();
// Lowers the high-water mark to what is resident now; false where the kernel cannot.
bool ResetPeakResidentMemory();

}  // namespace orvane::bench
