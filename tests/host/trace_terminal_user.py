#!/usr/bin/env python3
"""A user at a terminal, for the console echo test of the Windows builds under Wine.

    trace_terminal_user.py on|off LIBRARY -- CALLER...

Runs `CALLER... call LIBRARY on|off` (orvane_echo_caller, behind its emulator) on a
pseudo-terminal of its own, as a host started from a terminal runs. Whenever the prompt has
appeared and the terminal then stays quiet, so that the call is seen waiting, it presses Enter.
What the terminal showed goes to `CALLER... check on|off`, which compares it with the screen
the user must see; its exit code is the test's.
"""
import os
import pty
import re
import select
import subprocess
import sys
import time

PROMPT = b"Press any key to continue...."
ENTER_MARK = b"<Enter>"
QUIET_SECONDS = 0.3
LONGEST_RUN_SECONDS = 60
# Wine's console draws on the terminal with control sequences (cursor visibility and so on).
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]")


def run_at_terminal(command):
    """Runs command on a new pseudo-terminal; answers the prompts. (output, exit code)"""
    pid, terminal = pty.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    output = b""
    answered_at = 0  # length of the output when Enter was last pressed
    deadline = time.monotonic() + LONGEST_RUN_SECONDS
    status = None
    while status is None:
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            sys.stderr.write("the calls never finished\n")
            break
        prompted = PROMPT in CONTROL_SEQUENCE.sub(b"", output[answered_at:])
        ready, _, _ = select.select([terminal], [], [], QUIET_SECONDS if prompted else 0.05)
        if ready:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:
                chunk = b""
            if not chunk:  # the terminal is closed: the child has ended
                break
            output += chunk
            continue
        elif prompted:
            output += ENTER_MARK
            answered_at = len(output)
            os.write(terminal, b"\r")
            continue
        finished, code = os.waitpid(pid, os.WNOHANG)
        if finished:
            status = code
    if status is None:
        _, status = os.waitpid(pid, 0)
    os.close(terminal)
    return output, os.waitstatus_to_exitcode(status)


def main():
    if len(sys.argv) < 5 or sys.argv[1] not in ("on", "off") or sys.argv[3] != "--":
        sys.stderr.write(__doc__)
        return 2
    mode, library, caller = sys.argv[1], sys.argv[2], sys.argv[4:]
    output, code = run_at_terminal(caller + ["call", library, mode])
    if code != 0:
        sys.stderr.write("the calls ended with %d; the terminal showed:\n%r\n" % (code, output))
        return 1
    return subprocess.run(caller + ["check", mode], input=output).returncode


if __name__ == "__main__":
    sys.exit(main())
