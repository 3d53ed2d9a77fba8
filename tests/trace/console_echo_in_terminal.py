"""The console echo under Wine at a terminal: runs the echo program inside a pseudo-terminal
of its own, reads what the console shows and types at it as a person would.

Usage: console_echo_in_terminal.py <wine runner> <echo program>
"""
import os
import pty
import re
import select
import sys
import time

PROMPT = "\nPress any key to continue...."
START_TIME = 60  # a fresh Wine prefix is made on first use
SHOW_TIME = 20
STILL_WAITING = 1.0

# Wine's console draws with terminal control sequences; only the text counts here.
CONTROL = re.compile(r"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07]*\x07|\r")


class Terminal:
    def __init__(self, command):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvp(command[0], command)
        self.raw = b""
        self.status = None

    def text(self):
        return CONTROL.sub("", self.raw.decode("utf-8", "replace"))

    def pump(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if ready:
            try:
                self.raw += os.read(self.fd, 4096)
            except OSError:  # the program and Wine have closed the terminal
                time.sleep(seconds)

    def wait_for(self, text, seconds):
        deadline = time.monotonic() + seconds
        while text not in self.text() and time.monotonic() < deadline:
            self.pump(0.05)
        return text in self.text()

    def type(self, keys):
        os.write(self.fd, keys.encode())

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def still_running_after(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.ended():
                return False
            self.pump(0.05)
        return not self.ended()

    def wait_for_exit(self, seconds):
        deadline = time.monotonic() + seconds
        while not self.ended() and time.monotonic() < deadline:
            self.pump(0.05)
        return self.status


def check(terminal):
    if not terminal.wait_for(PROMPT, START_TIME):
        return "no prompt appeared"
    if not terminal.text().endswith("Чек\nИтого" + PROMPT):
        return "the document and the prompt are not shown as expected"
    # More keys than the 16-character buffer takes in one read.
    keys = "abcdefghijklmnopqrst"
    terminal.type(keys)
    if not terminal.still_running_after(STILL_WAITING):
        return "keys without Enter ended the wait"
    if "second" in terminal.text():
        return "the second echo began before Enter"
    terminal.type("\r")
    if not terminal.wait_for("second" + PROMPT, SHOW_TIME):
        return "Enter did not end the first echo's wait"
    if keys not in terminal.text():
        return "the typed keys were not shown"
    if not terminal.still_running_after(STILL_WAITING):
        return "the rest of the typed line ended the second echo's wait"
    terminal.type("\r")
    status = terminal.wait_for_exit(SHOW_TIME)
    if status is None:
        return "Enter did not end the second echo's wait"
    if status != 0:
        return "the echo program ended with %d" % status
    return None


def main():
    terminal = Terminal(sys.argv[1:3])
    try:
        failure = check(terminal)
    finally:
        if not terminal.ended():
            os.kill(terminal.pid, 9)
            os.waitpid(terminal.pid, 0)
    if failure:
        print("FAILED: %s\nthe terminal showed: %r" % (failure, terminal.text()))
        return 1
    print("the echo showed the document and the prompt, and waited for each Enter")
    return 0


if __name__ == "__main__":
    sys.exit(main())
