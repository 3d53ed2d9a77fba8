#!/usr/bin/env bash
# Builds the fuzz targets (preset linux-fuzz: clang, libFuzzer, ASan, UBSan), replays every
# input of their seed corpora, then fuzzes both at once for the given number of seconds:
#   orvane_host_fuzzer     the host boundary of the component (corpus fuzz/corpus)
#   orvane_receipt_fuzzer  the receipt reader of orvane-host (corpus fuzz/receipt-corpus)
#   scripts/fuzz.sh           a short run, as CI does it (60 s)
#   scripts/fuzz.sh 1800      a long run; further arguments go to libFuzzer unchanged
# New inputs collect in build/linux-fuzz/corpus (receipt-corpus), findings in
# build/linux-fuzz/findings. The fuzzers run inside a log folder of their own, so every path
# they are given here is absolute.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

root=$PWD
build=$root/build/linux-fuzz
cmake --preset linux-fuzz >/dev/null
cmake --build "$build" -j 4 --target orvane_host_fuzzer orvane_receipt_fuzzer -- --quiet

mkdir -p "$build/corpus" "$build/receipt-corpus" "$build/findings"
# No controlling terminal and no desktop, so a console echo cannot wait for a line or open a
# window; no session bus, so no desktop notification per input.
run() { env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY setsid -w "$@"; }

# target, its seed corpus, its corpus of new inputs: replays the seeds, then fuzzes.
fuzz() {
  local fuzzer=$build/fuzz/$1 seeds=$root/fuzz/$2 found=$build/$3
  local inputs=("$seeds"/*)
  if ! run "$fuzzer" -artifact_prefix="$build/findings/" "${inputs[@]}" \
      >"$build/$1-replay.log" 2>&1; then
    tail -n 60 "$build/$1-replay.log"
    return 1
  fi
  echo "fuzz: $1 replayed ${#inputs[@]} corpus inputs, no finding"
  run "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=20000 -print_final_stats=1 \
      -artifact_prefix="$build/findings/" "${@:4}" "$found" "$seeds" \
      >"$build/$1-last-run.log" 2>&1 || { tail -n 60 "$build/$1-last-run.log"; return 1; }
  # The final figures: executions, coverage (cov: edges, ft: features), corpus.
  echo "fuzz: $1: $(grep -aE '^#[0-9]+[[:space:]]+DONE' "$build/$1-last-run.log" | tail -n 1)"
}

echo "fuzz: fuzzing for $seconds s"
started=$(date +%s)
fuzz orvane_host_fuzzer corpus corpus "$@" & host=$!
fuzz orvane_receipt_fuzzer receipt-corpus receipt-corpus "$@" & receipts=$!
status=0
wait "$host" || status=1
wait "$receipts" || status=1
echo "fuzz: done in $(( $(date +%s) - started )) s, logs in $build/*-last-run.log"
exit "$status"
