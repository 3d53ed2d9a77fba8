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
import shutil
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
    """The archive unpacked as its README says: a zip the way Explorer's "Extract All" does
    it, into a folder named after the zip; a tarball by tar, into its own folder. Gives that
    folder, and refuses a name that leaves it."""
    if archive.endswith(".zip"):
        top = os.path.join(folder, os.path.basename(archive)[:-len(".zip")])
        with zipfile.ZipFile(archive) as packed:
            names = packed.namelist()
            if any(os.path.isabs(n) or ".." in n.split("/") for n in names):
                raise SystemExit(f"{archive}: a name leaves the folder: {names}")
            packed.extractall(top)
        return top
    subprocess.run(["tar", "xzf", archive], cwd=folder, check=True)
    with tarfile.open(archive, "r:gz") as packed:
        tops = {name.split("/")[0] for name in packed.getnames()}
    if len(tops) != 1:
        raise SystemExit(f"{archive} holds {sorted(tops)}, not one folder")
    return os.path.join(folder, tops.pop())


# What a step of the README prints when it works, by its command; each step exits with 0.
# A text file on Windows has CR LF line ends, which type needs.
STEP_OUTPUT = [
    (r"\bcheck ", r"^documents read: 1, receipts with an error: 0, error findings: 0,"),
    (r"\breceipts \S+$", r"  \| +КАССОВЫЙ ЧЕК\r?\n(.*\n)*documents read: 1,"),
    (r"^chcp 65001$", r"65001"),
    (r"^type ", r"  \| +КАССОВЫЙ ЧЕК\r\n"),
]
STEP_MARK = "-- step exit status: "


def readme_steps(readme):
    """The commands of the README's steps, in their order: the lines after "> " (a Windows
    command prompt) or "$ " (a Linux shell)."""
    return re.findall(r"^ +[>$] (.+)$", readme, re.M)


def in_a_console(step, folder, emulator, environment):
    """A step run in a console, which chcp switches: a pseudo-terminal is Wine's console. Its
    output, without the terminal's control sequences, and its exit status."""
    command = " ".join(emulator + ["cmd", "/c", f"'{step} & echo {STEP_MARK}%ERRORLEVEL%'"])
    done = subprocess.run(["script", "-qfec", command, "/dev/null"], cwd=folder,
                          env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120)
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", done.stdout.decode("utf-8", "replace"))
    output, _, status = text.partition(STEP_MARK)
    return output, int(status.split()[0]) if status.split() else done.returncode


def run_windows_steps(steps, folder, emulator, environment):
    """The steps typed into one command prompt opened in the folder: their outputs and exit
    statuses. Its output is captured, so it has no console: chcp, which switches a console's
    code page, runs in one of its own."""
    switches = [step for step in steps if step.startswith("chcp ")]
    steps = [step for step in steps if step not in switches]
    with tempfile.TemporaryDirectory(prefix="orvane-steps-") as scripts:
        script = os.path.join(scripts, "steps.bat")
        with open(script, "w", newline="\r\n") as file:
            file.write("@echo off\n")
            for step in steps:
                file.write(f"{step}\necho {STEP_MARK}%ERRORLEVEL%\n")
        done = subprocess.run(emulator + ["cmd", "/c", "Z:" + script.replace("/", "\\")],
                              cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
    pieces = done.stdout.decode("utf-8", "replace").split(STEP_MARK)
    results = [(piece.split("\r\n", 1)[-1] if n else piece, int(pieces[n + 1].split()[0]))
               for n, piece in enumerate(pieces[:-1])]
    return results + [in_a_console(step, folder, emulator, environment) for step in switches]


def run_linux_steps(steps, folder, environment):
    """The steps typed into a shell in the folder: each in the folder the one before left."""
    results = []
    for step in steps:
        done = subprocess.run(["sh", "-c", step], cwd=folder, env=environment,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if step.startswith("cd "):
            folder = os.path.join(folder, step[3:])
        results.append((done.stdout.decode("utf-8", "replace"), done.returncode))
    return results


def follow_readme(archive, folder, emulator, environment, section, saved_as):
    """The steps of one part of the README (Russian or English), followed as written in a
    folder of their own, with the tester's log where they look for it (the Windows one in the
    prefix's drive C:). A zip is saved under the name given (a browser or a tester may rename
    it), which names the folder "Extract All" makes. Gives the number of steps that failed."""
    windows = archive.endswith(".zip")
    os.mkdir(folder)
    if windows:
        saved = os.path.join(folder, saved_as or os.path.basename(archive))
        shutil.copy(archive, saved)
        top = unpack(saved, folder)
        log = os.path.join(environment["WINEPREFIX"], "drive_c", "Temp", "kkt.log")
    else:
        shutil.copy(archive, folder)
        top = folder
        log = os.path.join(environment["HOME"], "kkt.log")
    os.makedirs(os.path.dirname(log), exist_ok=True)
    with open(log, "wb") as file:
        file.write(LOGS["Хорошая смена.log"])
    steps = readme_steps(section)
    if windows:  # a switch of the code page runs last, alone (run_windows_steps)
        steps = sorted(steps, key=lambda step: step.startswith("chcp "))
    language = "In English" if "\nSteps (" in section else "По-русски"
    print(f"README.txt, {language}: its steps in {top}")
    results = (run_windows_steps(steps, top, emulator, environment) if windows
               else run_linux_steps(steps, top, environment))
    failures = 0 if len(results) == len(steps) and steps else 1
    if failures:
        print(f"FAIL README.txt: {len(steps)} steps, {len(results)} ran")
    for step, (output, status) in zip(steps, results):
        wanted = [pattern for command, pattern in STEP_OUTPUT if re.search(command, step)]
        good = status == 0 and all(re.search(pattern, output) for pattern in wanted)
        print(f"{'ok  ' if good else 'FAIL'} README.txt step: {step} (exit status {status})")
        if not good:
            failures += 1
            print("     output:\n" + output)
    return failures


def readme_sections(archive, folder):
    """The README of the archive, in its two languages."""
    os.mkdir(folder)
    with open(os.path.join(unpack(archive, folder), "README.txt"), encoding="utf-8-sig") as file:
        text = file.read().replace("\r\n", "\n")
    return text.split("\nIn English\n")


def main():
    archive, emulator = os.path.abspath(sys.argv[1]), sys.argv[2:]
    version = re.match(r"orvane-host-(.+)-[a-z]+-x[0-9_]+\.", os.path.basename(archive))[1]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="orvane-packaged-Проверка чеков ") as folder:
        # A tester's home is theirs (the Linux steps' ~/kkt.log); Wine's own files (its prefix,
        # its display) are the system's, not the build's.
        environment = {"PATH": "/usr/bin:/bin", "LC_ALL": "ru_RU.UTF-8", "HOME": folder}
        if emulator:
            environment.update({key: os.environ[key] for key in ("WINEPREFIX", "HOME")
                                if key in os.environ})
        sections = readme_sections(archive, os.path.join(folder, "README"))
        # Once under its own name, once under a Cyrillic one.
        names = (None, "Проверка чеков.zip")
        for number, (section, saved_as) in enumerate(zip(sections, names)):
            failures += follow_readme(archive, os.path.join(folder, f"Загрузки {number}"),
                                      emulator, environment, section, saved_as)
        top = unpack(archive, folder)
        program = os.path.join(top, "orvane-host.exe" if emulator else "orvane-host")
        if not emulator and not os.access(program, os.X_OK):
            print(f"FAIL {program} has no run bit")
            return 1
        for name, content in LOGS.items():
            with open(os.path.join(top, name), "wb") as file:
                file.write(content)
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
