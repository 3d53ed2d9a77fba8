#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, made on first use.
# WINEPREFIX may be set by the caller; otherwise the prefix lives beside the program's build.
set -euo pipefail
prog=$1
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$prog")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" != / ] || dir=$(cd "$(dirname "$prog")" && pwd)
  export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  ( flock 9; [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; } ) 9>"$WINEPREFIX.lock"
fi

# The i386 Wine 8.0 here has a race at process exit: a second thread that Wine's exit signal
# catches while it is still in Wine's own thread start-up has its saved %gs still 0, so Wine's
# signal handler faults and the process dies by SIGSEGV after the program has finished. A
# 32-bit program that starts one thread and returns from main dies so a few times in 1,000
# runs, with a fixed address layout as often as without; the 64-bit Wine never did. GoogleTest's
# Windows build starts a watcher thread in every test program, so the 32-bit test programs meet
# it, while the component starts no thread. A 32-bit program that printed GoogleTest's passing
# summary and then died by SIGSEGV is therefore run once more; any other failure is its own.
#
# Under a full machine Wine's loader now and then fails to map a program it has loaded many
# times (seen twice in one run of the whole suite, with a few hundred programs started in
# parallel); it then hands the file to its own start program, which says "Application could
# not be started" and exits with 1 before the program has run a line. A program that ended so
# is started once more, of either width.

# Whether the program is a 32-bit x86 PE file: the machine field of its PE header is 014c.
is_32bit_program() {
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') && [ -n "$header" ] &&
    [ "$(od -An -tx2 -j$((header + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')" = 014c ]
}

# A program whose standard output is a terminal has that terminal for its console under Wine,
# which a pipe would take away, and one writing to another device (/dev/full) must meet the
# device's failures itself: there it runs as it is. Elsewhere (a pipe or a file, as under
# ctest) its output is passed on and kept to be looked at.
if [ -t 1 ] || [ -c /dev/stdout ]; then
  exec wine "$@"
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT

run_keeping_output() {
  local status=0
  wine "$@" | tee "$output" || status=$?
  return "$status"
}

passed_then_segfaulted() {
  [ "$1" -eq 139 ] && grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"
}

never_started() {
  [ "$1" -eq 1 ] && head -n 1 "$output" | grep -q '^Application could not be started'
}

status=0
run_keeping_output "$@" || status=$?
if is_32bit_program "$prog" && passed_then_segfaulted "$status"; then
  echo "wine-run.sh: $prog passed, then died by SIGSEGV at exit" \
       "(the 32-bit Wine exit race): running it once more" >&2
  status=0
  run_keeping_output "$@" || status=$?
elif never_started "$status"; then
  echo "wine-run.sh: Wine could not start $prog: starting it once more" >&2
  status=0
  run_keeping_output "$@" || status=$?
fi
exit "$status"
