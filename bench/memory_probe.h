// What the component costs in memory: the size of its object, the heap allocations it
// makes per untraced call, and the peak memory of a long run of calls.
#pragma once

#include <string>

#include "bench/process_memory.h"
#include "host/platform/addin.h"

namespace orvane::bench {

struct LongRun {
  long calls = 0;
  ResidentMemory before;
  ResidentMemory after;  // peakKiB: the highest during the run
  bool peakReset = false;
};

// Runs `calls` calls, round robin over the benchmark's calls: GetLineWidth, OpenShift
// untraced, GetDataKKT, GetParameters and a traced 1 KiB receipt.
LongRun RunManyCalls(const host::AddinLibrary& library, const std::string& logFolder, long calls);

void PrintMemoryFigures(const host::AddinLibrary& library, const std::string& logFolder,
                        const LongRun& run);

}  // namespace orvane::bench
