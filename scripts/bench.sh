#!/usr/bin/env bash
# Builds the benchmark (the release configuration, the library as shipped) and prints the
# table of each measurement beside its floor from the same run.
#   scripts/bench.sh [--once] [Google Benchmark flags, e.g. --benchmark_filter=GetDataKKT]
# Without --once every case runs 5 repetitions, interleaved at random so that a slow moment
# of the machine does not fall on one case alone, and the table takes their medians: a
# minute or two. --once runs each case a single iteration, in a second or so: a check that
# every case still works (for CI), whose times are not judged.
set -euo pipefail
cd "$(dirname "$0")/.."

# The release build that ./run makes for the package: the benchmark is part of it.
build=build/linux-x64
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target orvane_bench -- --quiet

if [ "${1:-}" = --once ]; then
  shift
  exec "$build/bench/orvane_bench" --once --benchmark_color=false "$@"
fi
exec "$build/bench/orvane_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_color=false "$@"
