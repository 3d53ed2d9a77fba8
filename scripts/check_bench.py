#!/usr/bin/env python3
"""Times `orvane-host check` beside `orvane-host log` on the same large log of check packages:
each one's throughput in MB/s and peak memory, and check's share of log's speed. Check's
goal is judged beside iconv's decoding of the same bytes, in log_bench.py: log's own speed
is no fixed floor since it runs at the decoding's pace. Then `orvane-host coverage` of the
same log, which reads each document as check does without check's rules: its CPU time is
held to check's, and its peak memory to the few MiB of a reader that keeps only counts.

usage: check_bench.py HOST SIZE_MIB FOLDER [--once]

The log is made in FOLDER (a build folder or /tmp, never the source tree) and removed
afterwards. --once: a check that both commands do their work.
"""
import os
import sys

from log_bench import CRLF, header, run_timed

# What coverage may take: the reader's buffers and the counts, whatever the log's size.
COVERAGE_MOST_RSS_MIB = 16

def receipt(number):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<CheckPackage>",
             f'<Parameters CashierName="Иванова А. А." OperationType="1" TaxationSystem="0"'
             f' AdditionalAttribute="{number}"/>',
             "<Positions>",
             '<FiscalString Name="Хлеб ржаной" Quantity="1" PriceWithDiscount="45"'
             ' AmountWithDiscount="45" VATRate="10" VATAmount="4.09" PaymentMethod="4"'
             ' CalculationSubject="1"/>',
             '<FiscalString Name="Молоко 3,2%" Quantity="2" PriceWithDiscount="89.9"'
             ' AmountWithDiscount="179.8" VATRate="10" VATAmount="16.35" PaymentMethod="4"'
             ' CalculationSubject="1"/>',
             "</Positions>",
             '<Payments Cash="200" ElectronicPayment="50" PrePayment="0" PostPayment="0"'
             ' Barter="0"/>',
             "</CheckPackage>"]
    return (header("Фискализация чека") + CRLF
            + b"".join(line.encode("cp1251") + CRLF for line in lines))


def make_log(path, size):
    block = b"".join(receipt(n) for n in range(4096))
    written = 0
    with open(path, "wb") as file:
        while written < size:
            file.write(block)
            written += len(block)
    return written


def main():
    host, size_mib, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    path = os.path.join(folder, f"bench-receipts-{size_mib}MiB.log")
    try:
        size = make_log(path, size_mib << 20)
        print(f"\nlog of check packages, {size / (1 << 20):.0f} MiB")
        print(f"{'command':<10} {'in all':>8} {'CPU':>8} {'MB/s':>8} {'max RSS':>9}")
        rates, cpus, peaks = {}, {}, {}
        # Every receipt of the log is sound: the commands exit 0.
        for name in ("log", "check", "coverage"):
            _, total, cpus[name], peaks[name], code = run_timed([host, name, path], folder)
            rates[name] = size / 1e6 / total
            print(f"{name:<10} {total:>6.2f} s {cpus[name]:>6.2f} s {rates[name]:>8.1f}"
                  f" {peaks[name]:>6.1f} MiB" + ("" if code == 0 else f"  (exit code {code})"))
            if code != 0:
                return 1
        print(f"check / log throughput: {rates['check'] / rates['log']:.2f}")
        ratio = cpus["coverage"] / max(cpus["check"], 0.01)
        flat = peaks["coverage"] < COVERAGE_MOST_RSS_MIB
        judged = "--once" not in sys.argv
        verdict = ("meets" if ratio <= 1.0 and flat else "misses") if judged else "not judged"
        print(f"coverage / check CPU time: {ratio:.2f}, at most 1.0, and max RSS below"
              f" {COVERAGE_MOST_RSS_MIB} MiB: {verdict}")
        return 1 if judged and verdict == "misses" else 0
    finally:
        os.remove(path)


if __name__ == "__main__":
    sys.exit(main())
