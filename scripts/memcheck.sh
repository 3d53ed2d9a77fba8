#!/usr/bin/env bash
# Builds the Linux tests without sanitizers (preset linux-memcheck) and runs the whole suite
# under Valgrind memcheck: any invalid access, use of an undefined value or leaked block
# fails the test it happens in. Children the tests start (the reliability test's writers)
# are checked too; programs outside the build (a session bus, a shell) are not.
#   scripts/memcheck.sh          every test
#   scripts/memcheck.sh -R host  further arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/linux-memcheck
mkdir -p "$build"
valgrind=(/usr/bin/valgrind --tool=memcheck --error-exitcode=99 --leak-check=full
          --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible
          --track-origins=yes --num-callers=30 --trace-children=yes
          "--trace-children-skip=/usr/*,/bin/*,*/dbus-*,*/script,*/sh,*/bash"
          "--log-file=$PWD/$build/valgrind/%p.log")
# Valgrind reports to a file per process, so that tests comparing a program's own standard
# error see only what the program wrote.
rm -rf "$build/valgrind"
mkdir -p "$build/valgrind"
# The emulator wraps every test program, and the listing of each GoogleTest executable too.
emulator=$(IFS=';'; echo "${valgrind[*]}")
cmake --preset linux-memcheck -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
cmake --build "$build" -j 4
started=$(date +%s)
# A long run of a million calls per method would take hours under Valgrind.
export ORVANE_LONG_RUN_CALLS=${ORVANE_LONG_RUN_CALLS:-20000}
status=0
ctest --test-dir "$build" -j "${MEMCHECK_JOBS:-4}" --timeout 1500 --output-on-failure "$@" || status=$?
checked=$(ls "$build/valgrind" | wc -l)
# Only reports with errors count: a fork that goes on to run a skipped program leaves one
# without any summary.
faulty=$(grep -l -E 'ERROR SUMMARY: [1-9]' "$build/valgrind"/*.log || true)
echo "memcheck: $checked processes checked in $(( $(date +%s) - started )) s under Valgrind"
if [ -n "$faulty" ]; then
  echo "memcheck: errors reported in:"
  echo "$faulty"
  status=1
fi
exit $status
