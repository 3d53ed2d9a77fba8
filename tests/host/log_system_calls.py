#!/usr/bin/env python3
"""One traced call into a file, seen by strace: the log's descriptor takes its open, one write
and its close, and nothing else (no ioctl, no lseek, no fstat, no lock).

usage: log_system_calls.py STRACE HOST LIBRARY
"""
import os
import re
import subprocess
import sys
import tempfile

WRITES = {"write", "pwrite64"}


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


def main():
    strace, host, library = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "trace.log")
        trace_file = os.path.join(folder, "strace.out")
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
            return 1
        with open(trace_file, encoding="utf-8", errors="replace") as opened:
            calls = calls_on_log(opened.read(), log)
        record_bytes = os.path.getsize(log) if os.path.exists(log) else 0
    print("system calls on the log's descriptor:", " ".join(calls) or "none")
    whole = len(calls) == 3 and calls[0] in ("open", "openat") and calls[1] in WRITES \
        and calls[2] == "close"
    if not whole or record_bytes == 0:
        print("expected: openat, one write, close (and a record in the log; it has %d bytes)"
              % record_bytes)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
