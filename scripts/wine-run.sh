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
# With the address space laid out at random, a 32-bit Wine process here dies now and then
# with SIGSEGV at its exit, after the program has finished (about one run in a hundred of
# the larger test programs; never with a fixed layout). Windows programs expect no such
# randomness from the Linux side, so Wine runs with it off wherever the system allows.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R wine "$@"
fi
exec wine "$@"
