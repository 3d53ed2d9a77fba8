"""The large documents a record may hold (scripts/large_documents.py: 2.1 million attributes,
a cashier of no-break spaces, a name of Cyrillic letters, an unmatched end tag of 15 million
characters, positions and text lines filling the record), each given to every command of
orvane-host under a limit on its address space: 200 MiB, 400 MiB for diff, which holds a
document of each side. Each is judged or found too large to judge, never a crash, and the
small receipt after it in the same log is read as usual.

Usage: large_documents_test.py ORVANE_HOST"""

import os
import re
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import large_documents  # noqa: E402

LIMIT_MIB = 200
DIFF_LIMIT_MIB = 400
SHORT = "record 2, Payments: 40.00 in all is short of the total 45.00 (by 5.00)"
# What a command says of the large document: judged, not XML, or too large.
FIRST = r"record 1(, [^\n]*)?: "


def limited(mib):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (mib << 20, mib << 20))
    return limit


def run(host, arguments, mib):
    done = subprocess.run([host] + arguments, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=300, preexec_fn=limited(mib))
    return done.returncode, done.stdout.decode("utf-8", "replace"), \
        done.stderr.decode("utf-8", "replace")


def cases(folder, name):
    """(arguments, limit, exit code, patterns of the output) for one document."""
    log, changed = (os.path.join(folder, name + suffix) for suffix in (".log", "-changed.log"))
    xml, changed_xml = (os.path.join(folder, name + suffix) for suffix in (".xml",
                                                                           "-changed.xml"))
    report = os.path.join(folder, name + "-report.xml")
    diff_found = [r"receipts compared: 2, changed: 1, added: 0, removed: 0\n$",
                  r"\(record 2 on both sides\)[^\n]*Cash: 40\.00 → 41\.00"]
    return [
        (["log", "--xml", log], LIMIT_MIB, 0,
         [r"^record 1: ", r"\nrecord 2: [^\n]*\n  \| <\?xml", r'  \|   <Payments Cash="40"/>\n']),
        (["receipts", log], LIMIT_MIB, 0,
         [FIRST, r"\nrecord 2: CheckFiscalization\n", re.escape(SHORT)]),
        (["receipts", "--json", log], LIMIT_MIB, 0,
         [r'^\{"record":1,', r'\n\{"record":2,[^\n]*"kind":"receipt"']),
        (["receipts", "--html", log], LIMIT_MIB, 0, [r"short of the total 45\.00"]),
        (["check", log], LIMIT_MIB, 1, ["^" + FIRST, re.escape(SHORT), r"documents read: 2,"]),
        (["check", "--strict", "--junit", report, log], LIMIT_MIB, 1,
         ["^" + FIRST, re.escape(SHORT)]),
        (["diff", log, changed], DIFF_LIMIT_MIB, 1, diff_found),
        (["diff", "--json", log, changed], DIFF_LIMIT_MIB, 1, [r'"record 2"']),
        (["check", xml], LIMIT_MIB, None, [r"^record 1(, [^\n]*)?: |^documents read: 1, "]),
        (["receipts", "--json", xml], LIMIT_MIB, 0, [r'^\{"record":1,']),
        (["diff", xml, changed_xml], DIFF_LIMIT_MIB, 1,
         [r"receipts compared: 1, changed: 1, added: 0, removed: 0\n$"]),
    ]


def write_fixtures(folder):
    """Each document as a log, followed by an underpaid receipt, and as a .xml file; and the
    same with the small receipt (or the .xml file's cash) changed, for diff."""
    small = large_documents.package("cp1251").replace(b'Cash="45"', b'Cash="40"')
    log_of = large_documents.log_of
    files = {}
    for name, _, document in large_documents.documents("cp1251"):
        files[name + ".log"] = log_of(document) + log_of(small)
        files[name + "-changed.log"] = log_of(document) + log_of(small.replace(b'"40"', b'"41"'))
    for name, _, document in large_documents.documents("utf-8"):
        files[name + ".xml"] = document
        files[name + "-changed.xml"] = document.replace(b'Cash="45"', b'Cash="46"')
    for file_name, content in files.items():
        with open(os.path.join(folder, file_name), "wb") as file:
            file.write(content)
    return [name for name, _, _ in large_documents.documents("cp1251")]


def main():
    host = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="orvane-large-documents-") as folder:
        for name in write_fixtures(folder):
            for arguments, mib, code, patterns in cases(folder, name):
                got, out, err = run(host, arguments, mib)
                problems = []
                if got not in ((0, 1) if code is None else (code,)):
                    problems.append(f"exit code {got}, expected {code}")
                if err:
                    problems.append(f"standard error: {err[:300]!r}")
                problems += [f"no {p!r} in the output" for p in patterns
                             if not re.search(p, out)]
                shown = " ".join(os.path.basename(a) for a in arguments)
                print(("ok   " if not problems else "FAIL ") + f"{shown} (under {mib} MiB)")
                for problem in problems:
                    print("     " + problem)
                if problems:
                    print("     output: " + out[:600])
                failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
