"""A virtual X server for the tests that open real windows."""
import os
import select
import subprocess

START_TIME = 30


def start_display():
    """Starts Xvfb on the first free display number; gives the process and its display, or the
    process and None. The server never resets: by default it does so each time its last client
    leaves (a test's xdotool, say), and a window that connects during the reset is refused."""
    ready, ready_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(ready_end), "-nolisten", "tcp", "-noreset"],
        pass_fds=[ready_end], stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_end)
    number = b""
    while not number.endswith(b"\n") and select.select([ready], [], [], START_TIME)[0]:
        part = os.read(ready, 16)
        if not part:
            break
        number += part
    os.close(ready)
    return server, (":" + number.decode().strip()) if number.strip() else None
