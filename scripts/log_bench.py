#!/usr/bin/env python3
"""Times `orvane-host log` on a large log: its peak memory (max RSS), the time to its first
record and to its end, and the same for `log --last 1`.

usage: log_bench.py HOST SIZE_MIB FOLDER

The log, of ordinary receipts, is made in FOLDER (a build folder or /tmp, never the source
tree) and removed afterwards. Linux only: GNU time gives the peak memory.
"""
import os
import subprocess
import sys
import time

CRLF = b"\r\n"


def header(title):
    return b"-" * 15 + title.encode("cp1251") + b"-" * 17


def receipt(number):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<Receipt Cashier="Иванова А. А." Operation="sale" Number="{number}">',
             '<Item Name="Хлеб ржаной" Quantity="1" Price="45.00"/>',
             '<Item Name="Молоко 3,2%" Quantity="2" Price="89.90"/>',
             '<Payment Cash="300.00"/>', '</Receipt>']
    return (header("Фискализация чека") + CRLF
            + b"".join(line.encode("cp1251") + CRLF for line in lines))


def make_log(path, size):
    """The log's size and its number of records."""
    per_block = 4096
    block = b"".join(receipt(n) for n in range(per_block))
    blocks = -(-size // len(block))
    with open(path, "wb") as file:
        for _ in range(blocks):
            file.write(block)
    return blocks * len(block), blocks * per_block


def measure(command, folder):
    """Seconds to the first line of output, seconds in all, max RSS in MiB, exit code. GNU
    time runs the program and reports its peak: a child of this script would count the
    script's own pages, which it takes over at the fork."""
    report = os.path.join(folder, "bench-rss.txt")
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report] + command,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    process.stdout.readline()
    first = time.monotonic() - start
    while process.stdout.read(1 << 20):
        pass
    code = process.wait()
    total = time.monotonic() - start
    with open(report) as file:
        rss = int(file.read().split()[-1]) / 1024
    os.remove(report)
    return first, total, rss, code


def main():
    host, size_mib, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    path = os.path.join(folder, f"bench-{size_mib}MiB.log")
    try:
        size, records = make_log(path, size_mib << 20)
        print(f"log of {size / (1 << 20):.0f} MiB, {records} records")
        print(f"{'command':<22} {'first record':>12} {'in all':>8} {'max RSS':>9}")
        failed = False
        for name, arguments in (("log", ["log"]), ("log --last 1", ["log", "--last", "1"]),
                                ("log --xml", ["log", "--xml"])):
            first, total, rss, code = measure([host] + arguments + [path], folder)
            print(f"{name:<22} {first:>10.3f} s {total:>6.2f} s {rss:>6.1f} MiB"
                  + ("" if code == 0 else f"  (exit code {code})"))
            failed = failed or code != 0
        return 1 if failed else 0
    finally:
        os.remove(path)


if __name__ == "__main__":
    sys.exit(main())
