#!/usr/bin/env bash
# Builds the fuzz target (preset linux-fuzz: clang, libFuzzer, ASan, UBSan), replays every input
# of the seed corpus, then fuzzes for the given number of seconds.
#   scripts/fuzz.sh           a short run, as CI does it (60 s)
#   scripts/fuzz.sh 1800      a long run; further arguments go to libFuzzer unchanged
# New inputs collect in build/linux-fuzz/corpus, findings in build/linux-fuzz/findings. The
# fuzzer runs inside a log folder of its own, so every path it is given here is absolute.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

root=$PWD
build=$root/build/linux-fuzz
fuzzer=$build/fuzz/orvane_host_fuzzer
cmake --preset linux-fuzz >/dev/null
cmake --build "$build" -j 4 --target orvane_host_fuzzer -- --quiet

mkdir -p "$build/corpus" "$build/findings"
# No controlling terminal and no desktop, so a console echo cannot wait for a line or open a
# window; no session bus, so no desktop notification per input.
run() {
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY setsid -w "$fuzzer" "$@"
}

inputs=("$root"/fuzz/corpus/*)
if ! run -artifact_prefix="$build/findings/" "${inputs[@]}" >"$build/replay.log" 2>&1; then
  tail -n 60 "$build/replay.log"
  exit 1
fi
echo "fuzz: replayed ${#inputs[@]} corpus inputs, no finding"

echo "fuzz: fuzzing for $seconds s"
started=$(date +%s)
run -max_total_time="$seconds" -timeout=10 -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$build/findings/" "$@" "$build/corpus" "$root/fuzz/corpus" \
    >"$build/last-run.log" 2>&1 || { tail -n 60 "$build/last-run.log"; exit 1; }
# The final figures: executions, coverage (cov: edges, ft: features), corpus.
grep -aE '^#[0-9]+[[:space:]]+DONE' "$build/last-run.log" | tail -n 1 || true
echo "fuzz: done in $(( $(date +%s) - started )) s, log in $build/last-run.log"
