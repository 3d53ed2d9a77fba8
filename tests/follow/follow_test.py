#!/usr/bin/env python3
"""Runs `orvane-host log --follow` on a log that grows, is cut short and is replaced while
it runs, and checks what it prints and when.

usage: follow_test.py GROUP HOST LIBRARY [EMULATOR ...]

GROUP "component" appends through the component, in other processes, as a tester's
application would; GROUP "writes" writes the log's bytes itself, to cut records where a
reader could meet them. Each group ends the follower with Ctrl+C (SIGINT) and compares all
it printed with what it must have printed, exactly once each and in order.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

CRLF = b"\r\n"
# Waiting for a program to start: a first Wine program in a prefix may take long.
START_SECONDS = 90
# Waiting for a record to appear: it should within about half a second; the margin is for a
# loaded machine.
RECORD_SECONDS = 10
# Long enough for the follower to have printed a record it wrongly took for whole.
HOLD_SECONDS = 2


def header(title):
    return b"-" * 15 + title.encode("cp1251") + b"-" * 17


def shown_header(title):
    return "-" * 15 + title + "-" * 17


def written(file):
    """What a running program has written to a file it shares with us. The file's offset is
    shared too: moving it to read from the start would make the program's next write land
    there, over what it wrote before, so the file is read at offsets, leaving it alone."""
    data = b""
    while chunk := os.pread(file.fileno(), 1 << 16, len(data)):
        data += chunk
    return data


class Follower:
    """orvane-host log --follow, its output in a file (a pipe could be held open by a
    server the emulator starts), stopped with SIGINT or, failing that, killed."""

    def __init__(self, command, marker):
        self.marker = marker
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=self.err)

    def text(self):
        return written(self.out).decode("utf-8", "replace").replace("\r\n", "\n")

    def errors(self):
        return written(self.err).decode("utf-8", "replace")

    def wait_for(self, expected, seconds):
        """Seconds until the output holds `expected` (a string, or a pattern), or None."""
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            text = self.text()
            if (expected in text) if isinstance(expected, str) else re.search(expected, text):
                return time.monotonic() - start
            if self.process.poll() is not None:
                return None
            time.sleep(0.05)
        return None

    def host_pids(self):
        """The processes running this follower's command line. Under Wine the Windows
        program may run apart from the process started here (a 64-bit one is started by a
        launcher that waits for it), and it is the one that takes Ctrl+C."""
        pids = []
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open(f"/proc/{name}/cmdline", "rb") as file:
                    if self.marker.encode() in file.read() and int(name) != os.getpid():
                        pids.append(int(name))
            except OSError:
                pass
        return pids or [self.process.pid]

    def interrupt(self):
        """The exit code after Ctrl+C, or None if the follower did not end."""
        for pid in self.host_pids():
            try:
                os.kill(pid, signal.SIGINT)
            except ProcessLookupError:
                pass
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.process.poll() is None:
            for pid in set(self.host_pids() + [self.process.pid]):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.process.wait(timeout=30)
        self.out.close()
        self.err.close()


class Check:
    def __init__(self):
        self.failures = []

    def that(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            self.failures.append(what)
        return condition

    def appears(self, follower, expected, what, seconds=RECORD_SECONDS):
        elapsed = follower.wait_for(expected, seconds)
        shown = f" ({elapsed:.2f} s)" if elapsed is not None else ""
        return self.that(elapsed is not None, what + shown)

    def stops(self, follower, expected):
        code = follower.interrupt()
        self.that(code == 0, f"Ctrl+C ends it with exit code 0 (got {code})")
        text = follower.text()
        if not self.that(text == expected, "it printed each record once, whole and in order"):
            print("     expected:\n" + expected + "     printed:\n" + text)
        self.that(follower.errors() == "", "nothing on standard error: " + follower.errors())


def append(path, data):
    with open(path, "ab") as file:
        file.write(data)


def component_group(host, library, folder, check):
    """The component appends three receipts from other processes; the tester then deletes
    the log and goes on."""
    log = os.path.join(folder, "kkt.log")
    documents = [f"Чек {n}\nИтого {n}5,00" for n in (1, 2, 3, 4)]

    def append_receipt(number):
        document = os.path.join(folder, f"receipt{number}.txt")
        with open(document, "w", encoding="utf-8") as file:
            file.write(documents[number - 1])
        done = subprocess.run(host + ["call", library, "--set", "Logging=b:true",
                                      "--set", "LoggingFile=s:" + log,
                                      "PrintTextDocument", "s:x", "f:" + document],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=120)
        check.that(done.returncode == 0, f"receipt {number} appended")

    def printed(number, shown_number):
        lines = documents[number - 1].split("\n")
        return (f"record {shown_number}: {shown_header('Печать текста')}\n"
                + "".join(f"  | {line}\n" for line in lines))

    waiting = f"-- waiting for {log}: it does not exist\n"
    follower = Follower(host + ["log", "--follow", log], folder)
    try:
        if not check.appears(follower, waiting, "a log not there yet is waited for", START_SECONDS):
            return
        for number in (1, 2, 3):
            append_receipt(number)
            check.appears(follower, printed(number, number), f"receipt {number} appears whole")
        os.remove(log)
        check.appears(follower, re.compile(re.escape(waiting) + ".*" + re.escape(waiting), re.S),
                      "the deleted log is waited for")
        append_receipt(4)
        again = f"-- {log} appeared again: reading it again from its start\n"
        check.appears(follower, again + printed(4, 1), "the new log's receipt appears as record 1")
        check.stops(follower, waiting + printed(1, 1) + printed(2, 2) + printed(3, 3)
                    + waiting + again + printed(4, 1))
    finally:
        follower.close()


def writes_group(host, library, folder, check):
    """A record cut inside a line, a log replaced by another file, a log cut short, and
    --from-end; documents laid out as XML."""
    log = os.path.join(folder, "writes.log")
    with open(log, "wb") as file:
        file.write(header("Открытие смены") + CRLF)
    receipt = '<Receipt Sum="45.00"><Item Name="Хлеб"/></Receipt>'.encode("cp1251")
    cut = receipt.index(b"</Re") + 4

    opened = f"record 1: {shown_header('Открытие смены')}\n"
    receipt_printed = (f"record 2: {shown_header('Фискализация чека')}\n"
                       '  | <Receipt Sum="45.00">\n  |   <Item Name="Хлеб"/>\n  | </Receipt>\n')
    replaced = f"-- {log} was replaced: reading it again from its start\n"
    text_printed = (f"record 1: {shown_header('Печать текста')}\n"
                    "  ! not XML (no root element at line 1, column 1), shown as written\n"
                    "  | Итого\n")
    shrank = f"-- {log} shrank: reading it again from its start\n"
    closed = f"record 1: {shown_header('Закрытие смены')}\n"

    follower = Follower(host + ["log", "--follow", "--xml", log], folder)
    try:
        if not check.appears(follower, opened, "the record already there is printed",
                             START_SECONDS):
            return
        append(log, header("Фискализация чека") + CRLF + receipt[:cut])
        time.sleep(HOLD_SECONDS)
        check.that("record 2" not in follower.text(), "a record cut inside a line is held back")
        append(log, receipt[cut:] + CRLF)
        check.appears(follower, receipt_printed,
                      "the rest arrives: the receipt appears whole, laid out")

        other = log + ".new"
        with open(other, "wb") as file:
            file.write(header("Печать текста") + CRLF + "Итого".encode("cp1251") + CRLF)
        os.replace(other, log)
        check.appears(follower, replaced + text_printed,
                      "a log replaced by another file is read anew")

        with open(log, "r+b") as file:
            file.truncate(0)
            file.write(header("Закрытие смены") + CRLF)
        check.appears(follower, shrank + closed, "a log cut short is read anew")
        check.stops(follower, opened + receipt_printed + replaced + text_printed + shrank + closed)
    finally:
        follower.close()

    follower = Follower(host + ["log", "--follow", "--from-end", log], folder)
    try:
        start = f"-- following {log} from its end, after 1 record\n"
        if not check.appears(follower, start, "--from-end skips the record there", START_SECONDS):
            return
        append(log, header("Открытие смены") + CRLF)
        later = f"record 2: {shown_header('Открытие смены')}\n"
        check.appears(follower, later,
                      "--from-end: a new record appears with its number in the file")
        check.stops(follower, start + later)
    finally:
        follower.close()


def record(title, line):
    return header(title) + CRLF + line.encode("cp1251") + CRLF


def printed_record(number, title, line):
    return f"record {number}: {shown_header(title)}\n  | {line}\n"


def replaced_group(host, library, folder, check):
    """A log rotated (renamed away and made anew) just after 50 records were appended, then
    rewritten in place from its start, ending longer; and a hostile record."""
    log = os.path.join(folder, "replaced.log")
    with open(log, "wb") as file:
        file.write(record("Открытие смены", "смена 1"))
    first = printed_record(1, "Открытие смены", "смена 1")
    follower = Follower(host + ["log", "--follow", log], folder)
    try:
        if not check.appears(follower, first, "the record already there is printed", START_SECONDS):
            return
        append(log, b"".join(record("Печать текста", f"чек {n}") for n in range(1, 51)))
        os.rename(log, log + ".1")
        with open(log, "wb") as file:
            file.write(record("Открытие смены", "смена 2"))
        fifty = "".join(printed_record(n + 1, "Печать текста", f"чек {n}") for n in range(1, 51))
        # The new log may be looked at before it is made, or after.
        again = (rf"-- {re.escape(log)} (was replaced|appeared again): "
                 r"reading it again from its start\n")
        rotated = re.compile(re.escape(first + fifty) + rf"(-- waiting for .*\n)?{again}"
                             + re.escape(printed_record(1, "Открытие смены", "смена 2")) + "$")
        check.appears(follower, rotated,
                      "rotation: the 50 records appended before it, then the new log")

        # Overwritten from its start, never shorter: only the bytes already read tell.
        before = follower.text()
        with open(log, "r+b") as file:
            file.write(record("Закрытие смены", "смена 2 закрыта")
                       + record("Открытие смены", "смена 3"))
        rewritten = (f"-- {log} was rewritten: reading it again from its start\n"
                     + printed_record(1, "Закрытие смены", "смена 2 закрыта")
                     + printed_record(2, "Открытие смены", "смена 3"))
        check.appears(follower, before + rewritten,
                      "a log rewritten in place is read from its start")

        before = follower.text()
        append(log, header("Печать\x1b[2J\x07текста") + CRLF + b"NUL\x00 DEL\x7f\r\n"
               + "Итого\nrecord 9: подделка\rX".encode("cp1251") + CRLF)
        hostile = (f"record 3: {shown_header('Печать␛[2J␇текста')}\n  | NUL␀ DEL␡\n"
                   "  | Итого␊record 9: подделка␍X\n")
        check.appears(follower, before + hostile,
                      "a hostile record: no control, every line behind the margin")
        check.stops(follower, before + hostile)
    finally:
        follower.close()


def fifo_group(host, library, folder, check):
    """A FIFO in the log's place is refused at once, with one line: opening it would block."""
    log = os.path.join(folder, "fifo.log")
    os.mkfifo(log)
    done = subprocess.run(host + ["log", "--follow", log], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=START_SECONDS)
    check.that(done.returncode == 1, f"a FIFO is refused with exit code 1 (got {done.returncode})")
    check.that(re.fullmatch(rb"orvane-host: cannot read .*fifo.log: it is not a plain file "
                            rb"\(a FIFO or a device\), which cannot be followed\n", done.stderr),
               "one line says why: " + done.stderr.decode("utf-8", "replace"))


def receipt_record(cash):
    """A check package of one loaf at 45, paid `cash`, as the log holds it."""
    lines = ['<CheckPackage><Parameters CashierName="Иванова А. А." OperationType="1"'
             ' TaxationSystem="0"/>',
             '<Positions><FiscalString Name="Хлеб ржаной" Quantity="1" PriceWithDiscount="45"'
             ' AmountWithDiscount="45" VATRate="10" PaymentMethod="4"/></Positions>',
             f'<Payments Cash="{cash}"/></CheckPackage>']
    return header("Фискализация чека") + CRLF + b"".join(
        line.encode("cp1251") + CRLF for line in lines)


def slip_printed(number, cash, change):
    """What receipts prints for that record: its slip, 55 characters wide."""
    pair = lambda left, right: f"  | {left}{' ' * (55 - len(left) - len(right))}{right}\n"
    return (f"record {number}: CheckFiscalization\n  | {' ' * 21}КАССОВЫЙ ЧЕК\n"
            f"  | {' ' * 24}ПРИХОД\n  | КАССИР Иванова А. А.\n" + pair("СНО", "ОСН")
            + f"  | {'-' * 55}\n  | Хлеб ржаной\n" + pair("1 × 45.00", "=45.00")
            + f"  | ПОЛНЫЙ РАСЧЕТ\n  | НДС 10%\n  | {'-' * 55}\n"
            + pair("ИТОГ", "=45.00") + pair("НАЛИЧНЫМИ", f"={cash}")
            + (pair("СДАЧА", f"={change}") if change else "") + pair("СУММА НДС 10%", "=4.09"))


def receipts_group(host, library, folder, check):
    """receipts --follow: each receipt's slip once it is whole, never a part of one; records
    without a document pass unseen."""
    log = os.path.join(folder, "receipts.log")
    with open(log, "wb") as file:
        file.write(header("Открытие смены") + CRLF + receipt_record("50.00"))
    first = slip_printed(2, "50.00", "5.00")
    second = receipt_record("45.00")
    cut = second.index(b"<Payments") + 4  # inside a line: a record whole so far could end there
    follower = Follower(host + ["receipts", "--follow", log], folder)
    try:
        if not check.appears(follower, first, "the receipt already there is drawn",
                             START_SECONDS):
            return
        append(log, second[:cut])
        time.sleep(HOLD_SECONDS)
        check.that("record 3" not in follower.text(), "a receipt cut inside a line is held back")
        append(log, second[cut:] + header("Закрытие смены") + CRLF)
        later = slip_printed(3, "45.00", None)
        check.appears(follower, later, "the rest arrives: the receipt is drawn whole")
        check.stops(follower, first + later)
    finally:
        follower.close()


# A sparse log just short of 2 GiB, what a 32-bit offset still reaches: records of a header
# and a line of about 16 MiB of holes.
SPARSE_STEP = 16 << 20
SPARSE_RECORDS = 128
TWO_GIB = 2 << 30
SPARSE_SIZE = TWO_GIB - 30


def sparse_log(path):
    """Writes the sparse log; false if the file system stores its holes."""
    with open(path, "wb") as file:
        for number in range(SPARSE_RECORDS):
            file.seek(number * SPARSE_STEP)
            file.write((CRLF if number else b"") + header("Печать текста") + CRLF)
        file.seek(SPARSE_SIZE - len(CRLF))
        file.write(CRLF)
    return os.stat(path).st_blocks * 512 < SPARSE_STEP


def past_2_gib_group(host, library, folder, check):
    """Offsets past 2 GiB on every build: a followed log that grows past them shows the
    records appended there, and one already past them is followed from its end."""
    log = os.path.join(folder, "sparse.log")
    if not check.that(sparse_log(log), "a sparse log is made without storing its holes"):
        return
    start = f"-- following {log} from its end, after {SPARSE_RECORDS} records\n"
    follower = Follower(host + ["log", "--follow", "--from-end", log], folder)
    try:
        if not check.appears(follower, start, "a log of nearly 2 GiB is read to its end",
                             START_SECONDS):
            return
        # The first record crosses 2 GiB, the second lies past it.
        append(log, record("Печать текста", "чек 1") + record("Закрытие смены", "смена 1"))
        check.that(SPARSE_SIZE < TWO_GIB < SPARSE_SIZE + len(header("Печать текста")),
                   "the first record appended crosses 2 GiB")
        later = (printed_record(SPARSE_RECORDS + 1, "Печать текста", "чек 1")
                 + printed_record(SPARSE_RECORDS + 2, "Закрытие смены", "смена 1"))
        check.appears(follower, later, "the records appended past 2 GiB appear")
        check.stops(follower, start + later)
    finally:
        follower.close()

    start = f"-- following {log} from its end, after {SPARSE_RECORDS + 2} records\n"
    follower = Follower(host + ["log", "--follow", "--from-end", log], folder)
    try:
        if not check.appears(follower, start, "a log past 2 GiB is followed from its end",
                             START_SECONDS):
            return
        append(log, record("Открытие смены", "смена 2"))
        later = printed_record(SPARSE_RECORDS + 3, "Открытие смены", "смена 2")
        check.appears(follower, later, "a record appended to it appears")
        check.stops(follower, start + later)
    finally:
        follower.close()


GROUPS = {"component": component_group, "writes": writes_group, "replaced": replaced_group,
          "fifo": fifo_group, "receipts": receipts_group, "past-2-gib": past_2_gib_group}


def main():
    group, host, library, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    check = Check()
    # The folder's name is unique, so it tells this run's programs from any other.
    with tempfile.TemporaryDirectory(prefix="orvane-follow-Папка с логами-") as folder:
        GROUPS[group](emulator + [host], library, folder, check)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
