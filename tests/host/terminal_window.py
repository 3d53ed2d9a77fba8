"""The console echo of a Linux host that has no terminal: a terminal window of its own, on a
display of the test's own (Xvfb), with xterm. The host is orvane-host in a session of its own
(so without a terminal) and under the C locale, calling PrintTextDocument with the log and the
echo on; the script plays the user at the window. xterm ignores keys sent to a window as
events, so the window is given the focus and xdotool types through XTEST.

Usage: terminal_window.py CASE HOST LIBRARY ARTIFACTS
  enter        the window shows the document (its screenshot goes to ARTIFACTS) under a UTF-8
               locale, the call waits, no descriptor of the host's reaches the window's
               processes, and Enter ends the call
  close        closing the window ends the call
  ctrl-c       Ctrl+C in the window ends the echo, not the host
  killed-host  a host that is killed leaves no window
  no-echo      with no display, or no terminal program, the call returns at once, log written
"""
import ctypes
import glob
import os
import subprocess
import sys
import tempfile
import time

from xvfb import start_display

SHOW_TIME = 10
AT_ONCE = 3
STILL_WAITING = 0.5
DOCUMENT = ("КАССОВЫЙ ЧЕК № 17\n"
            "Хлеб ржаной            1 x 45,00\n"
            "Молоко 3,2%            2 x 89,90\n"
            "ИТОГО                     224,80\n")
# The log record's header, "Печать текста" in Windows-1251.
LOG_HEADER = "Печать текста".encode("cp1251")
CALL_RETURNED_TRUE = "CallAsFunc: true\nresult: vt 11 bool true"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    return True


class Host:
    """orvane-host calling PrintTextDocument in a session of its own, with a descriptor of its
    own that is not close-on-exec (a file the test made) beside its output pipe."""

    def __init__(self, folder, host, library, env):
        self.folder = folder
        self.log = os.path.join(folder, "kkt.log")
        document = os.path.join(folder, "document.txt")
        with open(document, "w", encoding="utf-8") as out:
            out.write(DOCUMENT)
        self.held = os.path.join(folder, "held-by-the-host")
        held = os.open(self.held, os.O_WRONLY | os.O_CREAT, 0o600)
        command = [host, "call", library, "--set", "Logging=b:true",
                   "--set", "LoggingFile=s:" + self.log, "--set", "OutputToConsole=b:true",
                   "PrintTextDocument", "s:1", "f:" + document]
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, start_new_session=True, pass_fds=[held])
        os.close(held)
        # The pipe as our end of it names it: the host may have ended already.
        self.output_pipe = os.readlink(f"/proc/self/fd/{self.process.stdout.fileno()}")

    def result(self, seconds):
        """The host's exit code and output once it has ended; fails if it did not in time."""
        try:
            output, _ = self.process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise Failure(f"the call did not return within {seconds} s")
        return self.process.returncode, output.decode("utf-8", "replace")

    def check_returned_true(self, seconds=SHOW_TIME):
        code, output = self.result(seconds)
        check(code == 0 and CALL_RETURNED_TRUE in output,
              f"the call did not return true: exit code {code}, output:\n{output}")

    def descendants(self):
        children = {}
        for stat in glob.glob("/proc/[0-9]*/stat"):
            try:
                with open(stat) as text:
                    fields = text.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(stat.split("/")[2]))
        found, waiting = [], [self.process.pid]
        while waiting:
            for child in children.get(waiting.pop(), []):
                found.append(child)
                waiting.append(child)
        return found


class Display:
    def __init__(self, server, name):
        self.server = server
        self.name = name
        self.env = dict(os.environ, DISPLAY=name)

    def run(self, *command):
        return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=SHOW_TIME)

    def xterm_windows(self):
        return self.run("xdotool", "search", "--class", "xterm").stdout.split()

    def type(self, window, keys):
        typed = self.run("xdotool", "windowfocus", "--sync", window, "key", keys)
        check(typed.returncode == 0, f"xdotool could not type {keys}: {typed.stderr}")

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

        connection = x11.XOpenDisplay(self.name.encode())
        check(connection, "cannot connect to the display")
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = int(window)
        event.client.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
        x11.XCloseDisplay(connection)


def host_env(display, temporary):
    """A desktop host under a locale that is not UTF-8, whose echo uses xterm whatever else the
    machine has, with a temporary folder of its own."""
    env = dict(display.env, TERMINAL="xterm", LC_ALL="C", TMPDIR=temporary)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def open_window(display, host, temporary):
    """The echo's xterm window, once its command has started: the echo then removes the
    document, which the command holds open."""
    def started():
        check(host.process.poll() is None, "the call returned before any window showed")
        folders = glob.glob(os.path.join(temporary, "orvane-echo-*"))
        return display.xterm_windows() and folders and not os.path.exists(
            os.path.join(folders[0], "document"))
    check(wait_until(started, SHOW_TIME), "no xterm window showed the echo's command")
    windows = display.xterm_windows()
    check(len(windows) == 1, f"one window expected, found {windows}")
    time.sleep(STILL_WAITING)  # xterm draws what its command wrote
    check(host.process.poll() is None, "the call did not wait")
    return windows[0]


def check_nothing_left(temporary):
    check(not os.listdir(temporary), f"the echo left {os.listdir(temporary)} behind")


def check_no_host_descriptor(host):
    processes = host.descendants()
    check(processes, "the window has no process")
    for pid in processes:
        with open(f"/proc/{pid}/environ", "rb") as environ:
            check(b"LC_ALL=C.UTF-8" in environ.read().split(b"\0"),
                  f"process {pid} of the window runs under a locale that is not UTF-8")
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            check(target not in (host.held, host.output_pipe),
                  f"process {pid} of the window holds the host's {target} as {fd}")


def case_enter(display, host, temporary, artifacts):
    window = open_window(display, host, temporary)
    os.makedirs(artifacts, exist_ok=True)
    shot = os.path.join(artifacts, "terminal-window.png")
    taken = display.run("import", "-window", window, shot)
    check(taken.returncode == 0, f"no screenshot: {taken.stderr}")
    print(f"screenshot of the window during the wait: {shot}")
    check_no_host_descriptor(host)
    display.type(window, "Return")
    host.check_returned_true()
    check(not display.xterm_windows(), "the window stayed after Enter")
    check_nothing_left(temporary)


def case_close(display, host, temporary, artifacts):
    display.close(open_window(display, host, temporary))
    host.check_returned_true()
    check_nothing_left(temporary)


def case_ctrl_c(display, host, temporary, artifacts):
    display.type(open_window(display, host, temporary), "ctrl+c")
    host.check_returned_true()
    check_nothing_left(temporary)


def case_killed_host(display, host, temporary, artifacts):
    open_window(display, host, temporary)
    window_processes = host.descendants()
    host.process.kill()
    host.process.wait()

    def gone(pid):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            return True
    check(wait_until(lambda: all(gone(pid) for pid in window_processes) and
                     not display.xterm_windows(), SHOW_TIME),
          "the window stayed after its host was killed")


CASES = {"enter": case_enter, "close": case_close, "ctrl-c": case_ctrl_c,
         "killed-host": case_killed_host}


def check_no_echo(display, host_program, library):
    """No display, and a display with no terminal program: the call goes on at once."""
    for name, change in (("no display", {"DISPLAY": None}),
                         ("no terminal program", {"PATH": "/nonexistent", "TERMINAL": None})):
        with tempfile.TemporaryDirectory() as folder:
            env = host_env(display, folder)
            for variable, value in change.items():
                env.pop(variable, None)
                if value:
                    env[variable] = value
            host = Host(folder, host_program, library, env)
            host.check_returned_true(AT_ONCE)
            check(time.monotonic() - host.started < AT_ONCE, f"{name}: the call waited")
            with open(host.log, "rb") as log:
                check(LOG_HEADER in log.read(), f"{name}: no log record")
            check(not display.xterm_windows(), f"{name}: a window showed")
            print(f"{name}: no echo, the call returned at once")


def main():
    case, host_program, library, artifacts = sys.argv[1:5]
    server, name = start_display()
    try:
        check(name, "Xvfb gave no display")
        display = Display(server, name)
        if case == "no-echo":
            check_no_echo(display, host_program, library)
        else:
            with tempfile.TemporaryDirectory() as folder:
                temporary = os.path.join(folder, "tmp")
                os.mkdir(temporary)
                host = Host(folder, host_program, library, host_env(display, temporary))
                try:
                    CASES[case](display, host, temporary, artifacts)
                finally:
                    if host.process.poll() is None:
                        host.process.kill()
                        host.process.communicate()
        print(f"{case}: passed")
        return 0
    except Failure as failure:
        print(f"{case}: {failure}")
        return 1
    finally:
        server.terminate()
        server.wait()


sys.exit(main())
