#!/usr/bin/env python3
"""The Windows log writer on a full volume, under Wine: a tmpfs of the size given is mounted
and given to the Wine prefix as a drive of its own, and the test program's cases of the
filter run with ORVANE_FULL_VOLUME naming it ("T:\\"). Exits 77 (skipped) where no tmpfs can
be mounted (mounting needs root).

usage: full_volume_win.py EMULATOR TESTS WINEPREFIX GTEST_FILTER SIZE
"""
import os
import string
import subprocess
import sys
import tempfile

SKIPPED = 77


def main():
    emulator, tests, prefix, test_filter, size = sys.argv[1:6]
    env = dict(os.environ, WINEPREFIX=prefix)
    # The prefix is made on the emulator's first run.
    subprocess.run([emulator, tests, "--gtest_list_tests"], env=env, capture_output=True)
    dosdevices = os.path.join(prefix, "dosdevices")
    free = [letter for letter in "tuvwxy"
            if not os.path.lexists(os.path.join(dosdevices, letter + ":"))]
    if not os.path.isdir(dosdevices) or not free:
        print("no Wine prefix with a free drive letter at", prefix)
        return 1
    with tempfile.TemporaryDirectory(prefix="orvane-full-volume-") as mount_point:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs",
                                  mount_point], capture_output=True, text=True)
        if mounted.returncode != 0:
            print("no tmpfs can be mounted here:", mounted.stderr.strip())
            return SKIPPED
        drive = os.path.join(dosdevices, free[0] + ":")
        try:
            os.symlink(mount_point, drive)
            run = subprocess.run([emulator, tests, "--gtest_filter=" + test_filter],
                                 env=dict(env, ORVANE_FULL_VOLUME=free[0].upper() + ":\\\\"))
            return run.returncode
        finally:
            if os.path.lexists(drive):
                os.remove(drive)
            subprocess.run(["umount", "-l", mount_point])


if __name__ == "__main__":
    sys.exit(main())
