/*
 * Measures memory in two independent ways: heap allocations are counted around short loops of a
 * single call, and resident memory is read before and after a long mixed run. RunManyCalls does
 * the long run and returns its readings; PrintMemoryFigures prints them later, after measuring the
 * object and the allocations per call itself. Those counts are set against a floor counted the
 * same way, so that the blocks the host's memory manager allocates are not charged to the
 * component.
 */
#include "bench/memory_probe.h"

#include <cstdio>

#include "bench/allocation_counter.h"
#include "bench/component_cases.h"
#include "bench/documents.h"
#include "bench/log_file.h"
#include "component/orvane.h"

namespace orvane::bench {

namespace {

constexpr int kCountedCalls = 1000;

// The body runs 1001 times and is counted for 1000 of them, so dividing by kCountedCalls gives the
// mean per call.
template <typename Body>
AllocationCount CountAllocations(Body& body) {
  body();  // anything made once, on the first call, is not a per-call cost
  CountedAllocations counting;
  for (int i = 0; i < kCountedCalls; ++i) body();
  return counting.Stop();
}

// The component's own allocations per call: what the call made beyond what the host's
// memory manager made for the same blocks in the floor.
template <typename Call, typename Floor>
void PrintAllocationsPerCall(const char* name, Call& call, Floor& floor) {
  const AllocationCount made = CountAllocations(call);
  const AllocationCount host = CountAllocations(floor);
  // The counts become doubles before the subtraction, so a floor above the call's count gives a
  // negative figure instead of wrapping round. The comparison with 0 below is exact: one extra
  // allocation in 1000 calls gives 0.001, which prints as 0.00 and is still MISSED.
  const double perCall =
      (static_cast<double>(made.allocations) - static_cast<double>(host.allocations)) /
      kCountedCalls;
  std::printf("  %-40s %6.2f   (host's memory manager: %.2f)  %s\n", name, perCall,
              static_cast<double>(host.allocations) / kCountedCalls,
              perCall == 0 ? "met" : "MISSED");
}

// The floor for calls that hand no block to the host: it allocates nothing, so the call's whole
// count stands as the component's.
struct NoCall {
  bool operator()() { return true; }
};

void PrintObjectSize(const host::AddinLibrary& library) {
  // Must start null: GetClassObject refuses a slot that already holds an object.
  void* object = nullptr;
  CountedAllocations counting;
  library.GetClassObject(u"COrvane", &object);
  // Counting stops before DestroyObject, so the figures cover creation alone.
  const AllocationCount made = counting.Stop();
  library.DestroyObject(&object);
  std::printf("component object: %zu bytes (sizeof COrvane); GetClassObject made %zu "
              "allocation(s), %zu bytes\n",
              sizeof(COrvane), made.allocations, made.bytes);
}

void PrintAllocations(const host::AddinLibrary& library, const std::string& logFolder) {
  std::printf("heap allocations by the component per untraced call (goal: none):\n");
  NoCall none;
  EmptyCall empty(library);
  PrintAllocationsPerCall("GetInfo", empty, none);
  ScalarCall lineWidth(library, ScalarCall::Method::kGetLineWidth);
  PrintAllocationsPerCall("GetLineWidth", lineWidth, none);
  ScalarCall openShift(library, ScalarCall::Method::kOpenShift);
  PrintAllocationsPerCall("OpenShift, logging off", openShift, none);
  for (const auto method : {DocumentCall::Method::kGetDataKKT, DocumentCall::Method::kGetParameters}) {
    DocumentCall call(library, method);
    HandOverFloor floor(call.Document());
    PrintAllocationsPerCall(method == DocumentCall::Method::kGetDataKKT ? "GetDataKKT"
                                                                        : "GetParameters",
                            call, floor);
  }

  // Not held to the goal: a traced call forms its record and the path in memory.
  KeptLogFile log(logFolder + "/counted.log", 0);
  TracedReceipt traced(library, MixedReceipt(kTypicalReceiptChars), log.path());
  const AllocationCount made = CountAllocations(traced);
  std::printf("  (traced 1 KiB CheckFiscalization, for comparison: %.2f per call, %.0f bytes)\n",
              static_cast<double>(made.allocations) / kCountedCalls,
              static_cast<double>(made.bytes) / kCountedCalls);
}

}  // namespace

LongRun RunManyCalls(const host::AddinLibrary& library, const std::string& logFolder, long calls) {
  // The calls, the receipt and the log are made before the first reading, so that their memory
  // belongs to the baseline and not to the run's growth.
  ScalarCall lineWidth(library, ScalarCall::Method::kGetLineWidth);
  ScalarCall openShift(library, ScalarCall::Method::kOpenShift);
  DocumentCall dataKkt(library, DocumentCall::Method::kGetDataKKT);
  DocumentCall parameters(library, DocumentCall::Method::kGetParameters);
  const std::u16string receipt = MixedReceipt(kTypicalReceiptChars);
  const size_t recordBytes = RecordOfReceipt(library, receipt, logFolder).size();
  KeptLogFile log(logFolder + "/long-run.log", 0);
  TracedReceipt traced(library, receipt, log.path());

  LongRun run;
  run.calls = calls;
  // The mark is lowered before the loop so that the peak read after it is the loop's own. Where
  // the reset fails, the peak may be older than the run, and peakReset makes the printed line say
  // so.
  run.peakReset = ResetPeakResidentMemory();
  run.before = ReadResidentMemory();
  // Of 1000000 calls, each of the five cases gets 200000.
  for (long i = 0; i < calls; ++i) {
    switch (i % 5) {
      case 0: lineWidth(); break;
      case 1: openShift(); break;
      case 2: dataKkt(); break;
      case 3: parameters(); break;
      default:
        traced();
        if (log.Grew(recordBytes)) log.Restore();
    }
  }
  run.after = ReadResidentMemory();
  return run;
}

void PrintMemoryFigures(const host::AddinLibrary& library, const std::string& logFolder,
                        const LongRun& run) {
  std::printf("\n");
  PrintObjectSize(library);
  PrintAllocations(library, logFolder);
  // Growth is taken from the peak, not from the last reading: 8000 KiB before, a peak of 8300 and
  // 8100 after print +300.
  std::printf("peak memory of %ld calls (a fifth of them traced 1 KiB receipts): resident %ld KiB "
              "before, peak %ld KiB%s, %ld KiB after: %+ld KiB over the run\n",
              run.calls, run.before.currentKiB, run.after.peakKiB,
              run.peakReset ? "" : " (peak since the process started)", run.after.currentKiB,
              run.after.peakKiB - run.before.currentKiB);
}

}  // namespace orvane::bench
