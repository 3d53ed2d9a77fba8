#!/usr/bin/env python3
"""orvane-host log and receipts in a real console window under Wine, on a display of the
test's own: orvane_console_window_user first starts orvane-host with the log alone in a
console of its own, as Explorer does when the log is dropped on it, and checks that it shows
the receipts and waits for a key; then it opens a window, runs them there on a log whose path
holds Cyrillic letters and a space, and checks the screen and the console's code page. This
script takes each window's screenshot, which stays in ARTIFACTS, while the window stands.

usage: console_window.py PREFIX ARTIFACTS HOST USER EMULATOR ...

PREFIX is a Wine prefix that only this test uses, so that Wine's desktop is on its display.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
from xvfb import start_display  # noqa: E402

READY_SECONDS = 240  # a fresh prefix is made on first use
CRLF = b"\r\n"


def header(title):
    return b"-" * 15 + title.encode("cp1251") + b"-" * 17


# A shift opened and a receipt of one loaf of bread, as the component writes them.
RECEIPT = ['<CheckPackage><Parameters CashierName="Иванова А. А." OperationType="1"'
           ' TaxationSystem="1"/>',
           '<Positions><FiscalString Name="Хлеб ржаной" Quantity="1" PriceWithDiscount="45"'
           ' AmountWithDiscount="45" VATRate="10" PaymentMethod="4"/></Positions>',
           '<Payments Cash="50"/></CheckPackage>']
LOG = (header("Открытие смены") + CRLF + header("Фискализация чека") + CRLF
       + b"".join(line.encode("cp1251") + CRLF for line in RECEIPT))


def windows_path(path):
    """The name Wine gives a Unix path: drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def take_screenshot(runner, ready, done, shot, env):
    """Once the program says the window is ready, the screen's picture; then lets it go.
    Whether it was taken."""
    start = time.monotonic()
    while not os.path.exists(ready) and runner.poll() is None:
        if time.monotonic() - start > READY_SECONDS:
            print(f"the window was not ready within {READY_SECONDS} s")
            runner.kill()
            return False
        time.sleep(0.2)
    if not os.path.exists(ready):
        return False
    time.sleep(1)  # the window draws what the screen buffer holds
    os.makedirs(os.path.dirname(shot), exist_ok=True)
    taken = subprocess.run(["import", "-window", "root", shot], env=env,
                           capture_output=True, text=True, timeout=60)
    print(f"screenshot of the console window: {shot}" if taken.returncode == 0
          else f"no screenshot: {taken.stderr}")
    open(done, "w").close()
    return taken.returncode == 0


def main():
    prefix, artifacts, host, user, emulator = (sys.argv[1], sys.argv[2], sys.argv[3],
                                               sys.argv[4], sys.argv[5:])
    folder = tempfile.mkdtemp(prefix="orvane-console-Логи кассы ")
    server, display = start_display()
    env = dict(os.environ, DISPLAY=display or "", WINEPREFIX=prefix, LC_ALL="ru_RU.UTF-8")
    try:
        if display is None:
            print("Xvfb gave no display")
            return 1
        log, ready, done = (os.path.join(folder, name)
                            for name in ("Чеки смены.log", "ready", "done"))
        with open(log, "wb") as file:
            file.write(LOG)
        # A file rather than a pipe, which a server the emulator starts could hold open.
        output = tempfile.TemporaryFile()
        runner = subprocess.Popen(
            emulator + [user] + [windows_path(p) for p in (host, log, ready, done)],
            env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        shots = [take_screenshot(runner, ready + suffix, done + suffix,
                                 os.path.join(artifacts, name), env)
                 for suffix, name in ((".own", "orvane-host-own-console.png"),
                                      ("", "orvane-host-console-window.png"))]
        shot_taken = all(shots)
        runner.wait(timeout=60)
        output.seek(0)
        print(output.read().decode("utf-8", "replace"), end="")
        return 0 if runner.returncode == 0 and shot_taken else 1
    finally:
        # Wine's processes in this prefix are on the display that goes now.
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


sys.exit(main())
