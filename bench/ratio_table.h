// The benchmark's table: each measurement beside its floor from the same run, their ratio
// and the goal it is held to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace orvane::bench {

// How a ratio is judged: the measurement's time over the floor's, at most the goal; or the
// measurement's throughput over the floor's (floor time over measurement time), at least it.
enum class Goal { kTimeAtMost, kThroughputAtLeast };

struct RatioRow {
  const char* measurement;  // benchmark names
  const char* floor;
  Goal goal;
  double limit;
};

// Prints Google Benchmark's usual console lines and keeps, per case, the time of one
// iteration: the median of the repetitions when there are several, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // no colour codes: the output goes to logs
  void ReportRuns(const std::vector<Run>& runs) override;

  // Seconds per iteration of the named case; negative when it did not run.
  double SecondsOf(const std::string& name) const;
  // Whether a case stopped with an error (its call did not do its work).
  bool AnyCaseFailed() const { return anyCaseFailed_; }

 private:
  std::map<std::string, double> seconds_;
  bool anyCaseFailed_ = false;
};

// Prints the table; false when a ratio misses its goal. judge false: the verdicts are left
// out, for a run of one iteration per case, whose times mean nothing.
bool PrintRatioTable(const RatioReporter& times, const std::vector<RatioRow>& rows, bool judge);

// A row of the table of instructions, whose floor may be the sum of several cases.
struct CountedRow {
  const char* measurement;
  std::vector<const char*> floor;
  Goal goal;
  double limit;
};

// Prints the rows, one a line, for the script that judges the counts Callgrind takes:
// "row", the measurement, "at-most" or "at-least", the goal and the floor's cases,
// tab-separated.
void PrintRows(const std::vector<CountedRow>& rows);

}  // namespace orvane::bench
