#!/usr/bin/env bash
# Builds the benchmark (the release configuration, the library as shipped) and prints the
# table of each measurement beside its floor from the same run; then times orvane-host log on
# a large log made for the run in the build folder (scripts/log_bench.py), and check beside
# log on a large log of check packages (scripts/check_bench.py), and diff of two such logs
# three receipts apart beside check of one (scripts/diff_bench.py).
#   scripts/bench.sh [--once] [Google Benchmark flags, e.g. --benchmark_filter=GetDataKKT]
# Without --once every case runs 5 repetitions, interleaved at random so that a slow moment
# of the machine does not fall on one case alone, and the table takes their medians: a
# minute or two, and the log is of 1 GiB. --once runs each case a single iteration, in a
# second or so, on a log of 8 MiB: a check that every case still works (for CI), whose times
# are not judged.
#   scripts/bench.sh --instructions
# counts each case's instructions under Callgrind instead (scripts/bench_instructions.py): the
# same figures on every run, judged beside their floors; time stays the timed run's to judge.
set -euo pipefail
cd "$(dirname "$0")/.."

# The release build that ./run makes for the package: the benchmark is part of it.
build=build/linux-x64
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 --target orvane_bench orvane-host -- --quiet

if [ "${1:-}" = --instructions ]; then
  shift
  exec python3 scripts/bench_instructions.py "$build/bench/orvane_bench" "$@"
fi
if [ "${1:-}" = --once ]; then
  shift
  "$build/bench/orvane_bench" --once --benchmark_color=false "$@"
  python3 scripts/log_bench.py "$build/host/orvane-host" 8 "$build"
  python3 scripts/check_bench.py "$build/host/orvane-host" 8 "$build" --once
  exec python3 scripts/diff_bench.py "$build/host/orvane-host" 8 "$build" --once
fi
"$build/bench/orvane_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_color=false "$@"
python3 scripts/log_bench.py "$build/host/orvane-host" 1024 "$build"
python3 scripts/check_bench.py "$build/host/orvane-host" 1024 "$build"
exec python3 scripts/diff_bench.py "$build/host/orvane-host" 1024 "$build"
