#!/usr/bin/env python3
"""One traced call into a file, seen by strace: the log's descriptor takes its open, the lock,
the file's size, one look at its last byte when it has one, one write and its close, and
nothing else (no ioctl, no fstat, no second look). The record lands whole after what the
file held, with a line end first where the file did not end with one.

usage: log_system_calls.py STRACE HOST LIBRARY
"""
import os
import re
import subprocess
import sys
import tempfile

WRITES = {"write", "writev"}
OPENS = {"open", "openat"}
SEEKS = {"lseek", "_llseek"}  # the 32-bit build's 64-bit seek
RECORD = ("---------------\xcf\xe5\xf7\xe0\xf2\xfc \xf2\xe5\xea\xf1\xf2\xe0-----------------\r\n"
          "\xd7\xe5\xea\r\n\xc8\xf2\xee\xe3\xee\r\n").encode("latin-1")

# What the file holds before the call, the calls expected on its descriptor, and the bytes
# the record adds.
CASES = [
    ("a new file", None, ["open", "flock", "lseek", "write", "close"], RECORD),
    ("a file of records", RECORD, ["open", "flock", "lseek", "pread64", "write", "close"], RECORD),
    ("a file whose last record is torn", RECORD[:20],
     ["open", "flock", "lseek", "pread64", "write", "close"], b"\r\n" + RECORD),
]


def calls_on_log(trace, log):
    """The system calls on the descriptor that opened log, from its open to its close."""
    calls = []
    descriptor = None
    for line in trace.splitlines():
        call = re.match(r"\d+\s+(\w+)\((.*)", line)
        if not call:
            continue
        name, arguments = call.groups()
        if descriptor is None:
            opened = re.search(r'"%s".*\) = (\d+)$' % re.escape(log), line)
            if name in ("open", "openat") and opened:
                descriptor = opened.group(1)
                calls.append(name)
            continue
        if re.match(r"%s\b" % descriptor, arguments):
            calls.append(name)
            if name == "close":
                break
    return calls


def traced_call(strace, host, library, folder, before):
    """The calls on the log's descriptor in one traced call, and the bytes the log gained."""
    log = os.path.join(folder, "trace.log")
    trace_file = os.path.join(folder, "strace.out")
    if before is not None:
        with open(log, "wb") as made:
            made.write(before)
    # The sanitizers' leak check cannot run under ptrace; the build with them runs this too.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    run = subprocess.run(
        [strace, "-f", "-qq", "-o", trace_file, host, "call", library,
         "--set", "Logging=b:true", "--set", "LoggingFile=s:" + log,
         "PrintTextDocument", "empty", "s:Чек\nИтого"],
        capture_output=True, env=env)
    if run.returncode != 0:
        print("the traced call failed:", run.stdout.decode(), run.stderr.decode())
        return None, b""
    with open(trace_file, encoding="utf-8", errors="replace") as opened:
        calls = calls_on_log(opened.read(), log)
    with open(log, "rb") as written:
        content = written.read()
    os.remove(log)
    return calls, content[len(before or b""):]


def same_calls(calls, expected):
    """Open may be open or openat, the write write or writev, the seek _llseek."""
    if calls is None or len(calls) != len(expected):
        return False
    for call, wanted in zip(calls, expected):
        allowed = {"open": OPENS, "write": WRITES, "lseek": SEEKS}.get(wanted, {wanted})
        if call not in allowed:
            return False
    return True


def main():
    strace, host, library = sys.argv[1:4]
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, before, expected, added in CASES:
            calls, gained = traced_call(strace, host, library, folder, before)
            print("%s: system calls on the log's descriptor: %s"
                  % (name, " ".join(calls or []) or "none"))
            if not same_calls(calls, expected):
                print("  expected: " + " ".join(expected))
                failed += 1
            if gained != added:
                print("  the log gained %r, not %r" % (gained, added))
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
