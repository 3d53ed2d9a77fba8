/*
 * Collects one time per case while the benchmarks run, then turns pairs of those times into judged
 * ratios. ReportRuns fills the map that SecondsOf reads, so PrintRatioTable has to come after the
 * run. PrintRows is separate: it needs no times and only writes out the goals.
 */
#include "bench/ratio_table.h"

#include <cstdio>

namespace orvane::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A failed run stores no time, so a row that needs it is printed as not run.
    if (run.error_occurred) {
      anyCaseFailed_ = true;
      continue;
    }
    // Other aggregates, such as the mean and the deviation, are skipped. The time is per iteration
    // in the run's own unit: 250 ns is divided by 1e9 and kept as 2.5e-7 s.
    const bool single = run.run_type == Run::RT_Iteration;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (!single && !median) continue;
    // A repeated case reports its iterations first and its median after them: the median
    // wins. The case's own name, without the suffixes of its settings (iterations:1...).
    seconds_[run.run_name.function_name] =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
}

double RatioReporter::SecondsOf(const std::string& name) const {
  const auto found = seconds_.find(name);
  return found == seconds_.end() ? -1.0 : found->second;
}

namespace {

void PrintTime(double seconds) {
  if (seconds < 1e-6) {
    std::printf(" %9.2f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    std::printf(" %9.2f us", seconds * 1e6);
  } else {
    std::printf(" %9.2f ms", seconds * 1e3);
  }
}

}  // namespace

bool PrintRatioTable(const RatioReporter& times, const std::vector<RatioRow>& rows, bool judge) {
  bool allMet = true;
  std::printf("\n%-44s %12s   %-36s %12s %7s  %-8s %s\n", "measurement", "time", "floor", "time",
              "ratio", "goal", "");
  for (const RatioRow& row : rows) {
    const double measured = times.SecondsOf(row.measurement);
    const double floor = times.SecondsOf(row.floor);
    std::printf("%-44s", row.measurement);
    // Catches the -1 of a case without a time and avoids a division by zero. A skipped row leaves
    // allMet as it was.
    if (measured <= 0 || floor <= 0) {
      std::printf("   (not run: select both cases to see this ratio)\n");
      continue;
    }
    PrintTime(measured);
    std::printf("   %-36s", row.floor);
    PrintTime(floor);
    const bool byTime = row.goal == Goal::kTimeAtMost;
    // With 300 ns measured and a floor of 200 ns, the time ratio is 1.50 and the throughput ratio
    // 0.67.
    const double ratio = byTime ? measured / floor : floor / measured;
    const bool met = byTime ? ratio <= row.limit : ratio >= row.limit;
    allMet = allMet && met;
    std::printf(" %7.2f  %s %-4.2g %s\n", ratio, byTime ? "<=" : ">=", row.limit,
                judge ? (met ? "met" : "MISSED") : "");
  }
  return allMet;
}

void PrintRows(const std::vector<CountedRow>& rows) {
  for (const CountedRow& row : rows) {
    std::printf("row\t%s\t%s\t%g", row.measurement,
                row.goal == Goal::kTimeAtMost ? "at-most" : "at-least", row.limit);
    // The floor's cases end the line because their number varies from row to row.
    for (const char* floor : row.floor) std::printf("\t%s", floor);
    std::printf("\n");
  }
}

}  // namespace orvane::bench
