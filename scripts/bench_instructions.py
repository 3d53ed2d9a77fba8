#!/usr/bin/env python3
"""The benchmark's cases counted in instructions under Callgrind, beside their floors.

    scripts/bench_instructions.py BENCH [--twice] [--library=PATH]

Runs BENCH --instructions once under Callgrind. Each case runs its loop at 1 and at N
iterations; the program zeroes the counters as a loop starts and dumps them as it ends, and
counts nothing while a loop's timing is paused, so (count(N) - count(1)) / (N - 1) is one
iteration, its set-up and first-call work cancelled. Prints each row's instructions beside
its floor's, the ratio and the goal; exits 1 on a miss or when a case could not do its work.
Instructions repeat from run to run where time does not; they do not see the kernel, so the
timed benchmark stays the judge of time. --twice runs it twice, with temporary folders (and so
log paths) whose names differ in length, and also exits 1 if a case's count differs.
"""
import os
import re
import subprocess
import sys
import tempfile

TRIGGER = re.compile(r"^desc: Trigger: Client Request: (.*)\|(\d+)$")
SUMMARY = re.compile(r"^summary: (\d+)$")


def read_dump(path):
    """(case, iterations, instructions) of one dump, or None for one no loop made."""
    case = summary = None
    with open(path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            line = line.rstrip("\n")
            trigger = TRIGGER.match(line)
            if trigger:
                case = (trigger.group(1), int(trigger.group(2)))
            found = SUMMARY.match(line)
            if found:
                summary = int(found.group(1))
    if case is None or summary is None:
        return None
    return case[0], case[1], summary


def per_iteration(counts):
    """Instructions of one iteration of each case, from its loops at 1 and at N."""
    result = {}
    for case, loops in counts.items():
        if 1 not in loops or len(loops) != 2:
            continue
        many = max(loops)
        result[case] = (loops[many] - loops[1]) / (many - 1)
    return result


def run_counted(bench, extra, environment=None):
    """The rows the program prints and the per-iteration counts of its cases."""
    with tempfile.TemporaryDirectory(prefix="orvane-callgrind-") as folder:
        out = os.path.join(folder, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                   "--log-file=" + os.path.join(folder, "valgrind.log"),
                   bench, "--instructions", *extra]
        run = subprocess.run(command, stdout=subprocess.PIPE, text=True, env=environment)
        if run.returncode != 0:
            log = os.path.join(folder, "valgrind.log")
            with open(log, encoding="utf-8", errors="replace") as text:
                sys.stderr.write(text.read()[-3000:])
            sys.exit(f"bench_instructions: {bench} --instructions failed ({run.returncode})")
        counts = {}
        for name in os.listdir(folder):
            if not name.startswith("callgrind.out"):
                continue
            dump = read_dump(os.path.join(folder, name))
            if dump:
                case, iterations, instructions = dump
                counts.setdefault(case, {})[iterations] = instructions
    rows = [line.split("\t")[1:] for line in run.stdout.splitlines() if line.startswith("row\t")]
    return rows, per_iteration(counts)


def run_twice(bench, extra):
    """Two runs whose log folders' names differ in length; the first's rows and counts, and
    the names of the cases whose counts differ."""
    results = []
    for prefix in ("orvane-t-", "orvane-temporary-folder-of-a-much-longer-name-"):
        with tempfile.TemporaryDirectory(prefix=prefix) as temporary:
            results.append(run_counted(bench, extra, dict(os.environ, TMPDIR=temporary)))
    (rows, first), (_, second) = results
    differ = [case for case in sorted(first.keys() | second.keys())
              if first.get(case) != second.get(case)]
    for case in differ:
        print(f"{case}: {first.get(case)} and {second.get(case)} instructions in the two runs")
    if differ:
        print()
    return rows, first, differ


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench, extra = sys.argv[1], sys.argv[2:]
    twice = "--twice" in extra
    extra = [flag for flag in extra if flag != "--twice"]
    if twice:
        rows, counts, differ = run_twice(bench, extra)
    else:
        (rows, counts), differ = run_counted(bench, extra), []
    print(f"{'measurement':<48} {'instr.':>11}   {'floor':<46} {'instr.':>11} {'ratio':>7}  goal")
    all_met = True
    for measurement, goal, limit, *floor in rows:
        limit = float(limit)
        if measurement not in counts or any(part not in counts for part in floor):
            print(f"{measurement:<48}   (no count)")
            all_met = False
            continue
        measured = counts[measurement]
        floored = sum(counts[part] for part in floor)
        at_most = goal == "at-most"
        ratio = measured / floored if at_most else floored / measured
        met = ratio <= limit if at_most else ratio >= limit
        all_met = all_met and met
        # A floor of several cases is their sum: one line each, the ratio on the last.
        for line, part in enumerate(floor):
            left = f"{measurement:<48} {measured:>11.0f}" if line == 0 else " " * 60
            name = ("+ " if line else "") + part
            verdict = ""
            if line == len(floor) - 1:
                verdict = (f" {ratio:>7.2f}  {'<=' if at_most else '>='} {limit:<4g} "
                           f"{'met' if met else 'MISSED'}")
            print(f"{left}   {name:<46} {counts[part]:>11.0f}{verdict}")
    print()
    print("every ratio meets its goal" if all_met else "a ratio misses its goal")
    if twice:
        print("the two runs counted the same" if not differ else
              f"the two runs counted {len(differ)} case(s) differently")
    return 0 if all_met and not differ else 1


if __name__ == "__main__":
    sys.exit(main())
