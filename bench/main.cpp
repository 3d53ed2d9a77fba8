// The benchmark: the component's most frequent calls, each timed beside the plainest form
// of its work in the same run, and what the component costs in memory.
//   orvane_bench [--once | --instructions] [--library=PATH] [Google Benchmark flags]
// --once runs every case a single iteration: a check that all of them work, fast enough
// for CI, whose times mean nothing. --instructions runs each case's loop for Callgrind to
// count (scripts/bench_instructions.py) and prints the rows that judge the counts.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/component_cases.h"
#include "bench/log_file.h"
#include "bench/memory_probe.h"
#include "bench/ratio_table.h"
#include "host/platform/addin.h"

namespace {

constexpr long kLongRunCalls = 1000000;
constexpr long kLongRunCallsOnce = 10000;
constexpr const char kLibraryFlag[] = "--library=";

}  // namespace

int main(int argc, char** argv) {
  bool once = false;
  bool instructions = false;
  std::string libraryPath = ORVANE_BENCH_LIBRARY;
  std::vector<char*> benchmarkArgs = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) {
      once = true;
    } else if (std::strcmp(argv[i], "--instructions") == 0) {
      instructions = true;
    } else if (std::strncmp(argv[i], kLibraryFlag, sizeof kLibraryFlag - 1) == 0) {
      libraryPath = argv[i] + sizeof kLibraryFlag - 1;
    } else {
      benchmarkArgs.push_back(argv[i]);
    }
  }
  int benchmarkArgCount = static_cast<int>(benchmarkArgs.size());
  benchmark::Initialize(&benchmarkArgCount, benchmarkArgs.data());
  if (benchmark::ReportUnrecognizedArguments(benchmarkArgCount, benchmarkArgs.data())) return 2;

  const orvane::host::AddinLibrary library(libraryPath);
  if (!library.IsOpen()) {
    std::fprintf(stderr, "orvane_bench: %s\n", library.Error().c_str());
    return 1;
  }
  const std::string logFolder = orvane::bench::MakeLogFolder();
  if (logFolder.empty()) {
    std::fprintf(stderr, "orvane_bench: no folder for the logs under the temporary folder\n");
    return 1;
  }

  const std::vector<orvane::bench::BenchCase> cases =
      orvane::bench::ComponentCases(library, logFolder);
  if (instructions) {
    orvane::bench::PrintRows(orvane::bench::CountedRows());
    const bool allRan = orvane::bench::CountCases(cases);
    orvane::bench::RemoveLogFolder(logFolder);
    return allRan ? 0 : 1;
  }

  // First, before the benchmarks' large documents exist, so that the peak is the run's own.
  const orvane::bench::LongRun longRun =
      orvane::bench::RunManyCalls(library, logFolder, once ? kLongRunCallsOnce : kLongRunCalls);

  orvane::bench::RegisterTimedCases(cases, once);
  const std::vector<orvane::bench::RatioRow> rows = orvane::bench::TimedRows();
  orvane::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool allMet = orvane::bench::PrintRatioTable(reporter, rows, !once);
  orvane::bench::PrintMemoryFigures(library, logFolder, longRun);
  orvane::bench::RemoveLogFolder(logFolder);
  benchmark::Shutdown();

  if (reporter.AnyCaseFailed()) {
    std::printf("\na case failed: see its error above\n");
    return 1;
  }
  if (once) {
    std::printf("\none iteration per case: the times above are not judged\n");
  } else {
    std::printf("\n%s\n", allMet ? "every ratio meets its goal" : "a ratio misses its goal");
  }
  return 0;
}
