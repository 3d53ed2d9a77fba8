#!/usr/bin/env python3
"""orvane-host as a tester gets it: its archive unpacked into a folder of its own, whose name
holds Cyrillic letters and a space, far from the build tree, and run from there on logs
beside it, with a bare environment (on Linux no library path, a PATH of the system's folders
only), as one unpacks it and runs it. Each case gives its exit code and what standard
output must hold.

usage: packaged_tool.py ARCHIVE [EMULATOR ...]
"""
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

CRLF = b"\r\n"


def header(title):
    return b"-" * 15 + title.encode("cp1251") + b"-" * 17


def receipt(cash):
    """A shift's receipt of one loaf of bread at 45, paid `cash`, as the component logs it."""
    lines = ['<CheckPackage><Parameters CashierName="Иванова А. А." OperationType="1"'
             ' TaxationSystem="1"/>',
             '<Positions><FiscalString Name="Хлеб ржаной" Quantity="1" PriceWithDiscount="45"'
             ' AmountWithDiscount="45" VATRate="10" PaymentMethod="4"/></Positions>',
             f'<Payments Cash="{cash}"/></CheckPackage>']
    return (header("Открытие смены") + CRLF + header("Фискализация чека") + CRLF
            + b"".join(line.encode("cp1251") + CRLF for line in lines))


LOGS = {"Хорошая смена.log": receipt("50"), "Чеки смены.log": receipt("40")}

CASES = [
    (["--version"], 0, r"^orvane-host {version}\n$"),
    (["log", "Хорошая смена.log"], 0,
     r"^record 1: -+Открытие смены-+\nrecord 2: -+Фискализация чека-+\n(  \| .*\n)+records: 2\n$"),
    (["receipts", "Хорошая смена.log"], 0,
     r"КАССОВЫЙ ЧЕК\n.*\n  \| КАССИР Иванова А. А\.\n(.*\n)*  \| СДАЧА +=5\.00\n"),
    (["check", "Хорошая смена.log"], 0, r"^documents read: 1, receipts with an error: 0, error findings: 0, warning findings: 0,"),
    (["check", "Чеки смены.log"], 1,
     r"^record 2, Payments: 40\.00 in all is short of the total 45\.00 \(by 5\.00\)\n"
     r"documents read: 1, receipts with an error: 1, error findings: 1,"),
    (["check", "Нет такого.log"], 2, r"^$"),
]


def unpack(archive, folder):
    """The archive's one folder, unpacked into `folder`; refuses a name that leaves it."""
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as packed:
            names = packed.namelist()
            packed.extractall(folder)
    else:
        with tarfile.open(archive, "r:gz") as packed:
            names = packed.getnames()
            if any(os.path.isabs(n) or ".." in n.split("/") for n in names):
                raise SystemExit(f"{archive}: a name leaves the folder: {names}")
            packed.extractall(folder)
    tops = {name.split("/")[0] for name in names}
    if len(tops) != 1:
        raise SystemExit(f"{archive} holds {sorted(tops)}, not one folder")
    return os.path.join(folder, tops.pop())


def main():
    archive, emulator = sys.argv[1], sys.argv[2:]
    version = re.match(r"orvane-host-(.+)-[a-z]+-x[0-9_]+\.", os.path.basename(archive))[1]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="orvane-packaged-Проверка чеков ") as folder:
        top = unpack(archive, folder)
        program = os.path.join(top, "orvane-host.exe" if emulator else "orvane-host")
        if not emulator and not os.access(program, os.X_OK):
            print(f"FAIL {program} has no run bit")
            return 1
        for name, content in LOGS.items():
            with open(os.path.join(top, name), "wb") as file:
                file.write(content)
        environment = {"PATH": "/usr/bin:/bin", "LC_ALL": "ru_RU.UTF-8"}
        # Wine's own files (its prefix, its display) are the system's, not the build's.
        environment.update({key: os.environ[key] for key in ("WINEPREFIX", "HOME")
                            if key in os.environ})
        for words, code, pattern in CASES:
            pattern = pattern.replace("{version}", re.escape(version))
            with tempfile.TemporaryFile() as out:
                done = subprocess.run(emulator + [program] + words, cwd=top, env=environment,
                                      stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.PIPE, timeout=120)
                out.seek(0)
                text = out.read().decode("utf-8", "replace").replace("\r\n", "\n")
            good = done.returncode == code and re.search(pattern, text)
            print(f"{'ok  ' if good else 'FAIL'} orvane-host {' '.join(words)}: exit code "
                  f"{done.returncode} (expected {code})")
            if not good:
                failures += 1
                print("     stdout:\n" + text + "     stderr:\n"
                      + done.stderr.decode("utf-8", "replace"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
