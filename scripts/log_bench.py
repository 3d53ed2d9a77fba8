#!/usr/bin/env python3
"""Times `orvane-host log` on a large log: its peak memory (max RSS), the time to its first
record and to its end, and the same for `log --last 1`. Then the log tools beside iconv, the
plain decoding of the same bytes from Windows-1251 to UTF-8, on one log of check packages of
at most 256 MiB: each pair of runs (iconv, then the command) gives a ratio of the times in all
and one of the CPU times, and the median of three pairs of the CPU times, which the other
work of a shared machine moves least, is held to the command's goal. Then diff beside GNU
diff, paired the same way, on the bench pair of logs of at most 256 MiB that differ in three
receipts (scripts/diff_bench.py). Last, the peak memory of each tool on one record of 19 MB
of nested elements, held to a bound, and on the worst of the largest documents a record may
hold (large_documents.py).

usage: log_bench.py HOST SIZE_MIB FOLDER

The logs are made in FOLDER (a build folder or /tmp, never the source tree) and removed
afterwards. A SIZE_MIB below 256 is a check that every command does its work: the ratios of
so short a run are not judged. Linux only: GNU time gives the peak memory.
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


def run_timed(command, folder):
    """Seconds to the first line of output and in all, CPU seconds (user and system), max RSS
    in MiB, exit code. GNU time runs the program and reports its peak: a child of this script
    would count the script's own pages, which it takes over at the fork."""
    report = os.path.join(folder, "bench-rss.txt")
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%U %S %M", "-o", report] + command,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    process.stdout.readline()
    first = time.monotonic() - start
    while process.stdout.read(1 << 20):
        pass
    code = process.wait()
    total = time.monotonic() - start
    with open(report) as file:
        user, system, rss = file.read().split()[-3:]
    os.remove(report)
    return first, total, float(user) + float(system), int(rss) / 1024, code


def measure(command, folder):
    """Seconds to the first line of output, seconds in all, max RSS in MiB, exit code."""
    first, total, _, rss, code = run_timed(command, folder)
    return first, total, rss, code


# Each tool's time as a share of iconv's, median of three pairs of runs.
PAIRED_GOALS = (("log", ["log"], 1.0), ("check", ["check"], 2.0), ("coverage", ["coverage"], 2.0),
                ("receipts", ["receipts"], 2.5), ("log --xml", ["log", "--xml"], 2.5))
PAIRS = 3
PAIRED_MIB = 256

# One record of nested elements, the size of a document near the record limit: what check
# and receipts may take for it, a small multiple of the record plus a few megabytes.
NESTED_BYTES = 19_000_000
NESTED_MOST_RSS_MIB = 200
NESTED_TOOLS = (("log", ["log"]), ("log --xml", ["log", "--xml"]), ("check", ["check"]),
                ("receipts", ["receipts"]), ("coverage", ["coverage"]))


def iconv(path):
    return ["iconv", "-f", "cp1251", "-t", "utf-8", path]


def median(values):
    return sorted(values)[len(values) // 2]


def paired_row(name, peer_command, own_command, wanted, goal, judge, folder):
    """One row of a command beside its peer: the medians of PAIRS pairs of runs, each the
    peer's run then the command's; False when a run did not exit with the code wanted."""
    pairs = []
    for _ in range(PAIRS):
        peer = run_timed(peer_command, folder)
        own = run_timed(own_command, folder)
        if peer[4] != wanted or own[4] != wanted:
            print(f"{name:<12} (exit code {own[4]}, its peer's {peer[4]}, not {wanted})")
            return False
        pairs.append((peer[1], own[1], peer[2], own[2]))
    walls = median([own / max(peer, 0.01) for peer, own, _, _ in pairs])
    cpus = median([own / max(peer, 0.01) for _, _, peer, own in pairs])
    verdict = (("meets" if cpus <= goal else "misses") if judge
               else "(one short run: not judged)")
    seconds = [f"{median([pair[i] for pair in pairs]):>6.2f} s" for i in range(4)]
    print(f"{name:<12} {seconds[0]} {seconds[1]} {walls:>6.2f} {seconds[2]} {seconds[3]}"
          f" {cpus:>6.2f}  at most {goal}: {verdict}")
    return True


def paired_rows(host, size_mib, folder):
    """The tools beside iconv; False when a run failed."""
    from check_bench import make_log as make_check_log  # here: it imports this file
    mib = min(size_mib, PAIRED_MIB)
    judge = mib == PAIRED_MIB
    path = os.path.join(folder, f"bench-paired-{mib}MiB.log")
    try:
        size = make_check_log(path, mib << 20)
        print(f"\nbeside iconv -f cp1251 -t utf-8, log of check packages,"
              f" {size / (1 << 20):.0f} MiB, median of {PAIRS} pairs")
        print(f"{'':<12} {'in all':^24} {'CPU (user and system)':^24}")
        print(f"{'command':<12} {'iconv':>8} {'command':>8} {'ratio':>6} {'iconv':>8}"
              f" {'command':>8} {'ratio':>6}  goal")
        for name, arguments, goal in PAIRED_GOALS:
            if not paired_row(name, iconv(path), [host] + arguments + [path], 0, goal, judge,
                              folder):
                return False
        return True
    finally:
        os.remove(path)


# diff's time as a share of GNU diff's on the same pair of logs.
DIFF_GOAL = 2.5


def diff_row(host, size_mib, folder):
    """diff beside GNU diff on the bench pair; False when a run failed."""
    from diff_bench import make_logs  # here: it imports this file
    mib = min(size_mib, PAIRED_MIB)
    expected = os.path.join(folder, f"bench-paired-expected-{mib}MiB.log")
    actual = os.path.join(folder, f"bench-paired-actual-{mib}MiB.log")
    try:
        size = make_logs(expected, actual, mib << 20)
        print(f"\nbeside GNU diff, two logs of check packages three receipts apart,"
              f" {size / (1 << 20):.0f} MiB each, median of {PAIRS} pairs")
        print(f"{'':<12} {'in all':^24} {'CPU (user and system)':^24}")
        print(f"{'command':<12} {'diff':>8} {'command':>8} {'ratio':>6} {'diff':>8}"
              f" {'command':>8} {'ratio':>6}  goal")
        # Both find the logs different: exit code 1.
        return paired_row("diff", ["diff", expected, actual], [host, "diff", expected, actual],
                          1, DIFF_GOAL, mib == PAIRED_MIB, folder)
    finally:
        for path in (expected, actual):
            if os.path.exists(path):
                os.remove(path)


def make_nested_log(path):
    """One receipt whose package holds a chain of elements nested as deep as the record's
    size allows, all on one line, as the platform hands a document over."""
    opening = ('<?xml version="1.0" encoding="UTF-8"?><CheckPackage>'
               '<Parameters CashierName="Иванова А. А." OperationType="1" TaxationSystem="0"/>'
               '<Positions><FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="45"'
               ' AmountWithDiscount="45" VATRate="10" VATAmount="4.09" PaymentMethod="4"'
               ' CalculationSubject="1"/></Positions><Payments Cash="45"/>').encode("cp1251")
    closing = b"</CheckPackage>"
    depth = (NESTED_BYTES - len(opening) - len(closing)) // len(b"<i></i>")
    with open(path, "wb") as file:
        file.write(header("Фискализация чека") + CRLF + opening + b"<i>" * depth
                   + b"</i>" * depth + closing + CRLF)
    return depth


def nested_rows(host, folder):
    """The peak memory of each tool on one large record; False when one fails or exceeds."""
    path = os.path.join(folder, "bench-nested.log")
    try:
        depth = make_nested_log(path)
        print(f"\none record of {NESTED_BYTES / 1e6:.0f} MB, elements nested {depth} deep")
        print(f"{'command':<12} {'in all':>8} {'max RSS':>9}")
        sound = True
        for name, arguments in NESTED_TOOLS:
            _, total, rss, code = measure([host] + arguments + [path], folder)
            bounded = name == "log" or name == "log --xml" or rss < NESTED_MOST_RSS_MIB
            note = "" if bounded else f"  over its bound of {NESTED_MOST_RSS_MIB} MiB"
            print(f"{name:<12} {total:>6.2f} s {rss:>6.1f} MiB"
                  + ("" if code == 0 else f"  (exit code {code})") + note)
            sound = sound and code == 0 and bounded
        return sound
    finally:
        os.remove(path)


# The documents a record may hold at its largest (large_documents.py), each a log of its one
# record: each tool's peak memory on the worst of them, held to the bounds the tests set.
LARGE_TOOLS = (("log --xml", ["log", "--xml"], 200), ("check", ["check"], 200),
               ("check --junit", ["check", "--junit", "{report}"], 200),
               ("receipts", ["receipts"], 200), ("receipts --json", ["receipts", "--json"], 200),
               ("diff", ["diff", "{log}", "{log}.copy"], 400))


def large_document_rows(host, folder):
    """The worst peak of each tool over the large documents; False when one fails or exceeds."""
    import large_documents
    report = os.path.join(folder, "bench-large-report.xml")
    logs = []
    try:
        for name, _, document in large_documents.documents():
            logs.append(os.path.join(folder, f"bench-large-{name}.log"))
            for path in (logs[-1], logs[-1] + ".copy"):
                with open(path, "wb") as file:
                    file.write(large_documents.log_of(document))
        print(f"\nthe largest documents of a record ({len(logs)}), each tool's worst")
        print(f"{'command':<16} {'document':<14} {'in all':>8} {'max RSS':>9}")
        sound = True
        for name, arguments, bound in LARGE_TOOLS:
            worst = None
            for log in logs:
                words = [word.replace("{report}", report).replace("{log}", log)
                         for word in arguments]
                command = [host] + words + ([] if "{log}" in " ".join(arguments) else [log])
                _, total, rss, code = measure(command, folder)
                sound = sound and code in (0, 1)
                if worst is None or rss > worst[2]:
                    worst = (os.path.basename(log)[len("bench-large-"):-len(".log")], total, rss)
            note = "" if worst[2] < bound else f"  over its bound of {bound} MiB"
            print(f"{name:<16} {worst[0]:<14} {worst[1]:>6.2f} s {worst[2]:>6.1f} MiB{note}")
            sound = sound and worst[2] < bound
        return sound
    finally:
        for log in logs:
            for path in (log, log + ".copy"):
                if os.path.exists(path):
                    os.remove(path)
        if os.path.exists(report):
            os.remove(report)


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
    finally:
        os.remove(path)
    failed = not paired_rows(host, size_mib, folder) or failed
    failed = not diff_row(host, size_mib, folder) or failed
    failed = not nested_rows(host, folder) or failed
    failed = not large_document_rows(host, folder) or failed
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
