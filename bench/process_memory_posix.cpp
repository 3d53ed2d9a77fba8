// Linux: /proc/self/status holds VmRSS and VmHWM; writing 5 to /proc/self/clear_refs
// resets VmHWM.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/process_memory.h"

namespace orvane::bench {

// A field stays -1 when its line is absent or the file does not open. The space in each format
// also matches the tab and padding before the number.
ResidentMemory ReadResidentMemory() {
  ResidentMemory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long kib = 0;
    if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kib) == 1) memory.currentKiB = kib;
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kib) == 1) memory.peakKiB = kib;
  }
  return memory;
}

bool ResetPeakResidentMemory() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  // A refused write shows in the stream's state only after the buffer is flushed.
  clearRefs.flush();
  return static_cast<bool>(clearRefs);
}

}  // namespace orvane::bench
