#!/usr/bin/env python3
"""Times `orvane-host diff` of two large logs of check packages that differ in a few receipts
(one quantity changed, one receipt added, one removed), beside `orvane-host check` of one of
them: each one's time, throughput over the bytes it reads and peak memory. diff's peak is
held to its goal of staying below 64 MB, which it must keep whatever the logs' size.

usage: diff_bench.py HOST SIZE_MIB FOLDER [--once]

The logs are made in FOLDER (a build folder or /tmp, never the source tree) and removed
afterwards. --once: a check that both commands do their work; the memory is not judged.
"""
import os
import sys

from check_bench import receipt
from log_bench import measure

GOAL_MIB = 64


def make_logs(expected_path, actual_path, size):
    """Both logs, block by block: the actual one has a receipt's quantity changed in a block
    a third of the way in, a receipt added half way and one removed two thirds of the way."""
    records = [receipt(n) for n in range(4096)]
    block = b"".join(records)
    blocks = max(3, -(-size // len(block)))
    changed = b"".join(records[:100] + [records[100].replace(b'Quantity="2"', b'Quantity="3"')]
                       + records[101:])
    added = b"".join(records[:2000] + [receipt(99999)] + records[2000:])
    removed = b"".join(records[:3000] + records[3001:])
    special = {blocks // 3: changed, blocks // 2: added, 2 * blocks // 3: removed}
    with open(expected_path, "wb") as expected, open(actual_path, "wb") as actual:
        for index in range(blocks):
            expected.write(block)
            actual.write(special.get(index, block))
    return blocks * len(block)


def main():
    host, size_mib, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    judge = "--once" not in sys.argv[4:]
    expected = os.path.join(folder, f"bench-expected-{size_mib}MiB.log")
    actual = os.path.join(folder, f"bench-actual-{size_mib}MiB.log")
    try:
        size = make_logs(expected, actual, size_mib << 20)
        print(f"\ntwo logs of check packages, {size / (1 << 20):.0f} MiB each, three receipts apart")
        print(f"{'command':<10} {'in all':>8} {'MB/s':>8} {'max RSS':>9}")
        # diff reads both logs once (and again only the documents that differ); check reads
        # one once. Each finds what it should: diff the three differences (exit 1), check
        # nothing (exit 0).
        rows = (("check", [host, "check", expected], size, 0),
                ("diff", [host, "diff", expected, actual], 2 * size, 1))
        peak = 0.0
        for name, command, read, wanted in rows:
            _, total, rss, code = measure(command, folder)
            print(f"{name:<10} {total:>6.2f} s {read / 1e6 / total:>8.1f} {rss:>6.1f} MiB"
                  + ("" if code == wanted else f"  (exit code {code}, not {wanted})"))
            if code != wanted:
                return 1
            peak = rss if name == "diff" else peak
        if judge:
            verdict = "meets" if peak < GOAL_MIB else "misses"
            print(f"diff's peak memory {peak:.1f} MiB {verdict} its goal of below {GOAL_MIB} MiB")
            return 0 if peak < GOAL_MIB else 1
        print("diff's peak memory: (one short run: not judged)")
        return 0
    finally:
        for path in (expected, actual):
            if os.path.exists(path):
                os.remove(path)


if __name__ == "__main__":
    sys.exit(main())
