"""Runs a Windows program under Wine on a display of its own, where a console that a program
allocates opens a real window: a virtual X server on the first free display number, and a
Wine prefix that only such runs use, so that Wine's desktop is always on that display (in a
prefix shared with runs that have no display, it would be started without one).

Usage: on_a_display.py <wine prefix> <wine runner> <program> [argument ...]
"""
import os
import subprocess
import sys

from xvfb import start_display

RUN_TIME = 240  # a fresh prefix is made on first use


def main():
    prefix, command = sys.argv[1], sys.argv[2:]
    try:
        server, display = start_display()
    except OSError as error:
        print(f"cannot start Xvfb: {error}")
        return 1
    env = dict(os.environ, DISPLAY=display or "", WINEPREFIX=prefix)
    try:
        if display is None:
            print("Xvfb gave no display")
            return 1
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                              timeout=RUN_TIME).returncode
    except subprocess.TimeoutExpired:
        print(f"the program did not end within {RUN_TIME} s")
        return 1
    finally:
        # Wine's processes in this prefix are on the display that goes now.
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.terminate()
        server.wait()


sys.exit(main())
