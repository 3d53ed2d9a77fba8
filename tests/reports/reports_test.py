#!/usr/bin/env python3
"""The reports of orvane-host for a test pipeline, read as their readers read them: the JUnit
report of `check --junit` parsed as a CI server parses it, the page of `receipts --html`
parsed as markup and, in the browser group, rendered by headless Chromium.

usage: reports_test.py GROUP HOST ARTIFACTS [EMULATOR ...]

GROUP is junit, html, large or browser; ARTIFACTS the folder that keeps the browser's
screenshot and the reports it was shown.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from cli_test import (CRLF, HOSTILE_LOG, MEMORY_LIMIT_MIB, RECEIPTS_LOG, SALE,  # noqa: E402
                      TEXT, header, memory_limit, package, receipt_log)

# What a document may carry to break a report: markup, a quote that ends an attribute, the
# end of a CDATA section, and the controls a document's XML may hold (DEL, C1, and the
# bidirectional ones, which would turn the tool's own words around), which a report shows as
# the other views do. A log's name may hold the C0 controls too.
SCRIPT = "<script>alert(1)</script>"
ATTRIBUTE = '" onmouseover="alert(2)'
HOSTILE_NAMES = package('Cash="40"').replace(
    "Хлеб ржаной", "&lt;script&gt;alert(1)&lt;/script&gt;").replace(
    "Иванова А. А.", "&quot; onmouseover=&quot;alert(2)")
CONTROLS = package('Cash="40"').replace("Хлеб ржаной", "]]&gt; &#x7f; &#x85; &#x202e;end")
OVERRIDDEN = package('Cash="&#x202E;40"')

# The small log of the report's picture: a sound receipt, a faulty one (a locale's "1 234,50"
# in Cash), a receipt whose names are hostile and underpaid, a text, a record that is no XML,
# among records of operations that carry no document.
SMALL_LOG = receipt_log(("Открытие смены", None), (SALE, package('Cash="50"')),
                        (SALE, package('Cash="1 234,50"')), (SALE, HOSTILE_NAMES),
                        ("Печать текста", TEXT), (SALE, "<CheckPackage><Positions>"),
                        ("Закрытие смены", None))
SOUND_AND_FAULTY = receipt_log((SALE, package('Cash="45"')), (SALE, package('Cash="1 234,50"')))
# Findings about the receipt's own attribute (an unknown taxation system), about a position's
# attribute that no line prints (the missing payment method: beside the position's first
# line) and one that a line prints (a rate no longer in force, a warning).
PLACED = receipt_log((SALE, package('Cash="45"').replace(' PaymentMethod="4"', "")
                      .replace('VATRate="10"', 'VATRate="18"')
                      .replace('TaxationSystem="0"', 'TaxationSystem="9"')))
# More receipts than the summary links, each with two findings of one rule.
UNPAID = package('Cash="90"').replace(' PaymentMethod="4"', "")
POSITION = UNPAID[UNPAID.index("<FiscalString"):UNPAID.index("</Positions>")]
MANY = receipt_log(*[(SALE, UNPAID.replace(POSITION, POSITION * 2))] * 103)
# A receipt whose cashier's name holds a line like a header: the log splits it, and the lines
# after that line sit under a header of an operation that carries no document.
SPLIT = receipt_log((SALE, package('Cash="45"', ' CashierName="Иванова\n'
                                    + "-" * 15 + "Открытие смены" + "-" * 17 + '\nА. А."')))
WARNED = receipt_log((SALE, package('Cash="45"', ' CashierName="' + "Я" * 65 + '"')))
HOSTILE = HOSTILE_LOG + receipt_log((SALE, HOSTILE_NAMES), (SALE, CONTROLS), (SALE, OVERRIDDEN))
# How the override's finding reads in every view.
OVERRIDDEN_FINDING = 'Cash: "\ufffd40" is not a number'


FIXTURES = {
    "small.log": SMALL_LOG,
    "sound-and-faulty.log": SOUND_AND_FAULTY,
    "receipts.log": RECEIPTS_LOG,
    "warned.log": WARNED,
    "placed.log": PLACED,
    "many.log": MANY,
    "split.log": SPLIT,
    "hostile.log": HOSTILE,
}
# Names that markup must escape: the first is one Windows allows too.
HOSTILE_NAMES_OF_LOGS = ["a&amp;b'c.log", '<b>&amp;"\x1b[2J\n.log']

# What the tool writes, and nothing else: an element or attribute beyond these came from a
# document.
JUNIT_ELEMENTS = {"testsuites", "testsuite", "properties", "property", "testcase", "failure",
                  "error", "system-out"}
JUNIT_ATTRIBUTES = {"name", "tests", "failures", "errors", "skipped", "time", "classname",
                    "message", "type", "timestamp", "hostname", "value"}
HTML_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "header", "h1", "p", "table",
                 "tr", "th", "td", "a", "section", "h2", "div", "code", "span", "details",
                 "summary", "h3", "small", "ul", "li"}  # the last four the coverage's
HTML_ATTRIBUTES = {"lang", "charset", "http-equiv", "content", "name", "class", "id", "href",
                   "open"}
# Control pictures (U+2400..U+2421) and U+FFFD stand for controls, the bidirectional ones too.
CONTROL = re.compile(r"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f\u200e\u200f\u202a-\u202e"
                     r"\u2066-\u2069\u061c]")
# The Ant format's schema, written from its public description: what CI servers that validate
# reports accept.
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "junit.xsd")
# A test case's name: its kind, a fingerprint of its document, then what the document is.
CASE_NAME = re.compile(r"(receipt|correction receipt|text document) [0-9a-f]{8}"
                       r"(, total \S+|, not read|, wrong root)?( #\d+)?")


class Failures:
    def __init__(self):
        self.problems = []

    def check(self, holds, what):
        if not holds:
            self.problems.append(what)
        return holds


def run(command, folder, words, code, limit=None, stdout=subprocess.PIPE):
    """`limit`: the MiB of address space the program may take."""
    done = subprocess.run(command + [w.replace("{dir}", folder) for w in words],
                          stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=120, cwd=folder,
                          preexec_fn=memory_limit(limit) if limit else None)
    out = (done.stdout or b"").decode("utf-8", "replace").replace("\r\n", "\n")
    err = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    if done.returncode != code:
        raise AssertionError(f"orvane-host {' '.join(words)}: exit {done.returncode}, "
                             f"expected {code}\nstdout:\n{out}\nstderr:\n{err}")
    return out, err


def valid(report):
    """Fails unless the report is valid against the format's schema."""
    done = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, report],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise AssertionError(f"{report} is not valid JUnit: "
                             f"{done.stderr.decode('utf-8', 'replace')[-2000:]}")


def junit(command, folder, log, code, *options):
    """The report of `check LOG --junit` as an element tree, checked against the format's
    schema, with check's output."""
    report = os.path.join(folder, log + ".xml")
    out, _ = run(command, folder, ["check", *options, "--junit", report, log], code)
    valid(report)
    tree = ElementTree.parse(report)
    return tree.getroot(), out


def record_of(case):
    """The record a test case names in its output's first line."""
    out = case.find("system-out")
    return out.text.split("\n")[0] if out is not None else None


def only_known(root, elements, attributes, failures, what):
    for element in root.iter():
        tag = element.tag.lower() if isinstance(element.tag, str) else element.tag
        failures.check(tag in elements, f"{what}: an element <{tag}> of a document's text")
        for name in element.attrib:
            failures.check(name.lower() in attributes,
                           f"{what}: an attribute {name} of a document's text")


def counts(element):
    return {key: element.get(key) for key in ("tests", "failures", "errors", "skipped")}


def cases_of(suite):
    return [(case.get("classname"), case.get("name"), [child.tag for child in case])
            for case in suite.findall("testcase")]


def group_junit(command, folder, failures):
    root, _ = junit(command, folder, "sound-and-faulty.log", 1)
    suite = root.find("testsuite")
    failures.check(root.tag == "testsuites" and len(root.findall("testsuite")) == 1,
                   "not one testsuite in testsuites")
    failures.check(suite.get("name") == "sound-and-faulty.log", "the suite is not the log's path")
    failures.check(counts(suite) == {"tests": "2", "failures": "1", "errors": "0", "skipped": "0"},
                   f"sound and faulty counts {counts(suite)}")
    failures.check({key: root.get(key) for key in ("tests", "failures", "errors")} ==
                   {key: suite.get(key) for key in ("tests", "failures", "errors")},
                   "testsuites counts differ from the suite's")
    cases = cases_of(suite)
    failures.check([(case[0], case[2]) for case in cases] == [
        ("CheckFiscalization", ["system-out"]),
        ("CheckFiscalization", ["failure", "system-out"])] and
        all(CASE_NAME.fullmatch(case[1]) and case[1].endswith(", total 45.00") for case in cases)
        and cases[0][1] != cases[1][1], f"sound and faulty cases {cases}")
    failures.check([record_of(case) for case in suite.findall("testcase")] ==
                   ["record 1", "record 2"], "the records are not in the cases' output")
    failure = suite.find("testcase/failure")
    failures.check(failure.get("message") == 'record 2, Cash: "1 234,50" is not a number; '
                   "write 1234.50 (digits and a dot)" and failure.get("type") == "number-form",
                   f"the failure {failure.attrib}")
    failures.check("=1 234,50" in suite.findall("testcase")[1].find("system-out").text,
                   "the faulty receipt's slip is not in its system-out")
    # The run's metadata: when, where, how long, by which version.
    properties = {p.get("name"): p.get("value") for p in suite.findall("properties/property")}
    failures.check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d", suite.get("timestamp") or "")
                   and suite.get("hostname") and re.fullmatch(r"\d+\.\d{3}", suite.get("time"))
                   and properties.get("version", "").startswith("orvane-host ")
                   and properties.get("log") == "sound-and-faulty.log",
                   f"the suite's metadata {suite.attrib} {properties}")

    # Records without a document are no test cases; a record that is no XML is an error,
    # one of another root a failure; each failure's text holds all its findings.
    root, out = junit(command, folder, "small.log", 1)
    suite = root.find("testsuite")
    plain, _ = run(command, folder, ["check", "small.log"], 1)
    failures.check(out == plain, "check's own output changed with --junit")
    failures.check(counts(suite) == {"tests": "5", "failures": "2", "errors": "1", "skipped": "0"},
                   f"small log counts {counts(suite)}")
    failures.check([case[2] for case in cases_of(suite)] == [
        ["system-out"], ["failure", "system-out"], ["failure", "system-out"], ["system-out"],
        ["error", "system-out"]], f"small log cases {cases_of(suite)}")
    error = suite.findall("testcase")[4]
    failures.check(re.fullmatch(r"receipt [0-9a-f]{8}, not read", error.get("name")) and
                   error.find("error").get("message").startswith("record 6: not XML ("),
                   f"the record that is no XML: {error.attrib}")

    root, _ = junit(command, folder, "receipts.log", 1)
    failures.check(counts(root.find("testsuite")) ==
                   {"tests": "4", "failures": "2", "errors": "0", "skipped": "0"},
                   f"receipts.log counts {counts(root.find('testsuite'))}")

    # Lines under a header that carries no document are a case of their own, since check
    # reports them: a warning, so they pass.
    root, _ = junit(command, folder, "split.log", 1)
    suite = root.find("testsuite")
    failures.check([(case[0], case[1], case[2]) for case in cases_of(suite)][1:] == [
        ("Открытие смены", "lines without a document", ["system-out"])] and
        "lines-without-document" not in ElementTree.tostring(suite, encoding="unicode") and
        "[warning]" in suite.findall("testcase")[1].find("system-out").text,
        f"split receipt cases {cases_of(suite)}")

    # A warning is reported beside a passing case, and fails it under --strict.
    root, _ = junit(command, folder, "warned.log", 0)
    case = root.find("testsuite/testcase")
    failures.check([child.tag for child in case] == ["system-out"] and
                   "[warning]" in case.find("system-out").text, "the warning is not beside it")
    root, _ = junit(command, folder, "warned.log", 1, "--strict")
    failures.check(counts(root.find("testsuite"))["failures"] == "1", "--strict: no failure")
    failures.check(partial_files(folder) == [], "a partial file is left")
    run(command, folder, ["check", "--junit", "отчёт о чеках.xml", "small.log"], 1)
    failures.check(ElementTree.parse(os.path.join(folder, "отчёт о чеках.xml")).getroot().tag
                   == "testsuites", "no report under a Cyrillic name")


def names_of(report):
    return [(case.get("classname"), case.get("name"))
            for case in ElementTree.parse(report).getroot().iter("testcase")]


def group_junit_names(command, folder, failures):
    """Names that stay from run to run, a suite named as asked, and a log without documents."""
    # One receipt more at the start renames no other case; identical receipts get names
    # that differ by a counter.
    sound, faulty = (SALE, package('Cash="45"')), (SALE, package('Cash="1 234,50"'))
    other = (SALE, package('Cash="46"'))
    for name, content in (("before.log", receipt_log(sound, faulty, sound, faulty)),
                          ("after.log", receipt_log(other, sound, faulty, sound, faulty))):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(content)
    names = {}
    for log in ("before.log", "after.log"):
        junit(command, folder, log, 1)
        names[log] = names_of(os.path.join(folder, log + ".xml"))
    before, after = names["before.log"], names["after.log"]
    failures.check(len(set(before)) == 4 and after[1:] == before
                   and before[2][1] == before[0][1] + " #2", f"names {before} then {after}")

    # A shard names its suite; by default the suite is the log's path as given.
    root, _ = junit(command, folder, "sound-and-faulty.log", 1, "--suite", "shard 2 of 4")
    failures.check(root.find("testsuite").get("name") == "shard 2 of 4", "--suite is not the name")
    report = os.path.join(folder, "shard.xml")
    run(command, folder, ["check", "./sound-and-faulty.log", "--junit", report], 1)
    failures.check(ElementTree.parse(report).getroot().find("testsuite").get("name") ==
                   "./sound-and-faulty.log", "the suite is not the log's path as given")
    _, err = run(command, folder, ["check", "small.log", "--suite"], 2)
    failures.check("--suite needs a NAME" in err, f"--suite alone: {err!r}")

    # A log without documents is a suite of no test; --require-documents fails it.
    shift = receipt_log(("Открытие смены", None))
    for name, content in (("empty.log", b""), ("shift.log", shift)):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(content)
        root, _ = junit(command, folder, name, 0)
        _, err = run(command, folder, ["check", name], 0)
        failures.check(counts(root.find("testsuite"))["tests"] == "0" and "no documents" in err,
                       f"{name}: {counts(root.find('testsuite'))} {err!r}")
        root, _ = junit(command, folder, name, 1, "--require-documents")
        failures.check(counts(root.find("testsuite")) ==
                       {"tests": "1", "failures": "1", "errors": "0", "skipped": "0"},
                       f"{name} --require-documents: {counts(root.find('testsuite'))}")


def partial_files(folder):
    """The partial files the tool made and left: REPORT.<16 hexadecimal digits>.part."""
    return [name for name in os.listdir(folder) if re.search(r"\.[0-9a-f]{16}\.part$", name)]


def same_files(folder, names):
    contents = {}
    for name in names:
        with open(os.path.join(folder, name), "rb") as file:
            contents[name] = file.read()
    return contents


def group_junit_files(command, folder, failures):
    """The report never destroys a file, is never stale, and is whole or absent."""
    logs = ["small.log", "receipts.log", "sound-and-faulty.log"]
    kept = same_files(folder, logs)
    # A log named like a partial file, and a link under such a name, stay as they were.
    shutil.copy(os.path.join(folder, "small.log"), os.path.join(folder, "r.xml.part"))
    run(command, folder, ["check", "r.xml.part", "--junit", "r.xml"], 1)
    valid(os.path.join(folder, "r.xml"))
    failures.check(same_files(folder, ["r.xml.part"])["r.xml.part"] == kept["small.log"],
                   "the log named like the partial file changed")
    if len(command) == 1:
        os.symlink("small.log", os.path.join(folder, "s.xml.part"))
        run(command, folder, ["check", "receipts.log", "--junit", "s.xml"], 1)
    # Swapped FILE and --junit: the log is left as it is, exit 2 and a question.
    run(command, folder, ["check", "receipts.log", "--junit", "swapped.xml"], 1)
    _, err = run(command, folder, ["check", "swapped.xml", "--junit", "receipts.log"], 2)
    failures.check("swapped" in err, f"the swapped line's message {err!r}")
    # A report name that is an option is refused, and no file of that name is made.
    _, err = run(command, folder, ["check", "--junit", "--strict", "warned.log"], 2)
    failures.check("--junit needs a REPORT file" in err and
                   not os.path.exists(os.path.join(folder, "--strict")),
                   f"--junit --strict: {err!r}")
    _, err = run(command, folder, ["check", "small.log", "--junit"], 2)
    failures.check("--junit needs a REPORT file" in err, f"--junit alone: {err!r}")
    # The log itself, a folder, a missing folder: exit 2 before anything is read.
    for report, why in (("small.log", "it is the file the report is made of"),
                        ("./small.log", "it is the file the report is made of"),
                        (folder, "it is a folder"),
                        ("{dir}/missing/r.xml", "cannot write the report")):
        _, err = run(command, folder, ["check", "--junit", report, "small.log"], 2)
        failures.check(why in err, f"{report} as the report: {err!r}")
    if len(command) == 1:  # pipes and devices as Linux has them
        os.mkfifo(os.path.join(folder, "fifo"))
        for report in ("fifo", "/dev/null"):
            _, err = run(command, folder, ["check", "--junit", report, "small.log"], 2)
            failures.check("not a plain file" in err, f"{report} as the report: {err!r}")
    failures.check(same_files(folder, logs) == kept, "a log was changed")

    # A run whose log cannot be read replaces the report before with one error case.
    report = os.path.join(folder, "kept.xml")
    run(command, folder, ["check", "small.log", "--junit", report], 1)
    run(command, folder, ["check", "--junit", report, "missing.log"], 2)
    valid(report)
    suite = ElementTree.parse(report).getroot().find("testsuite")
    error = suite.find("testcase/error")
    failures.check(counts(suite) == {"tests": "1", "failures": "0", "errors": "1", "skipped": "0"}
                   and error is not None and "missing.log" in error.get("message"),
                   f"the report of a missing log {counts(suite)}")

    # Two runs on one report leave the report of one of them, whole.
    with open(os.path.join(folder, "big.log"), "wb") as file:
        file.write(MANY * 20)
    for _ in range(5):
        report = os.path.join(folder, "both.xml")
        runs = [subprocess.Popen(command + ["check", log, "--junit", report], cwd=folder,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for log in ("big.log", "small.log")]
        said = [one.communicate(timeout=120)[1].decode("utf-8", "replace") for one in runs]
        codes = [one.returncode for one in runs]
        valid(report)
        tests = ElementTree.parse(report).getroot().get("tests")
        failures.check(codes == [1, 1] and tests in ("2060", "5"),
                       f"two runs: {codes}, {tests}, {said}")
    failures.check(partial_files(folder) == [], "a partial file is left")

    # Standard output closed early, or full: printing stops, the report is whole. (Under
    # Wine a closed pipe ends Wine's own process, which a Windows program cannot prevent;
    # Windows itself fails the write.)
    if len(command) == 1:
        report = os.path.join(folder, "closed.xml")
        early = subprocess.Popen(command + ["check", "big.log", "--junit", report], cwd=folder,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        early.stdout.readline()
        early.stdout.close()
        code = early.wait(timeout=120)
        valid(report)
        failures.check(code == 1 and ElementTree.parse(report).getroot().get("tests") == "2060",
                       f"output closed early: exit {code}")
        with open("/dev/full", "wb") as full:
            run(command, folder, ["check", "big.log", "--junit", report], 1, stdout=full)
        valid(report)
    failures.check(partial_files(folder) == [], "a partial file is left")


def group_junit_requirements(command, folder, failures):
    """check --require: a suite of its own after the log's, a case for each requirement, the
    report's totals counting both."""
    root, out = junit(command, folder, "sound-and-faulty.log", 1, "--require", "Payments=Cash",
                      "--require", "OperationType=ВОЗВРАТ ПРИХОДА")
    suites = root.findall("testsuite")
    failures.check([suite.get("name") for suite in suites] ==
                   ["sound-and-faulty.log", "coverage requirements"], "not the two suites")
    required = suites[-1]
    failures.check(counts(required) == {"tests": "2", "failures": "1", "errors": "0",
                                        "skipped": "0"}, f"requirements count {counts(required)}")
    failures.check(counts(root) == {"tests": "4", "failures": "2", "errors": "0", "skipped": None},
                   f"the totals {counts(root)}")
    failures.check(cases_of(required) == [
        ("coverage", "Payments=Cash НАЛИЧНЫМИ", ["system-out"]),
        ("coverage", "OperationType=2 ВОЗВРАТ ПРИХОДА", ["failure"])],
        f"requirement cases {cases_of(required)}")
    failures.check(required.find("testcase/failure").get("message") ==
                   "required OperationType=2 ВОЗВРАТ ПРИХОДА: not reached (0 receipts)",
                   "the failure does not name the scenario")
    failures.check(out.endswith("required OperationType=2 ВОЗВРАТ ПРИХОДА: not reached "
                                "(0 receipts)\n"), f"check's output {out!r}")
    root, _ = junit(command, folder, "sound-and-faulty.log", 1)
    failures.check(len(root.findall("testsuite")) == 1, "a requirements suite without --require")


def hostile_logs(command):
    """The hostile log and the logs of hostile names the platform under test can hold."""
    return ["hostile.log"] + HOSTILE_NAMES_OF_LOGS[:1 if len(command) > 1 else 2]


def shown_name(name):
    """A log's name as the reports show it: its controls as pictures."""
    return name.replace("\x1b", "\u241b").replace("\n", "\u240a")


def group_junit_hostile(command, folder, failures):
    for log in hostile_logs(command):
        root, _ = junit(command, folder, log, 1)
        only_known(root, JUNIT_ELEMENTS, JUNIT_ATTRIBUTES, failures, log)
        failures.check(root.find("testsuite").get("name") == shown_name(log),
                       f"{log}: the suite's name")
    root, _ = junit(command, folder, "hostile.log", 1)
    text = "".join(root.itertext()) + "".join(
        value for element in root.iter() for value in element.attrib.values())
    failures.check(SCRIPT in text and ATTRIBUTE in text, "the hostile names are not text")
    failures.check("]]> ␡ \ufffd \ufffdend" in text and OVERRIDDEN_FINDING in text,
                   "the controls are not shown as the views show them")
    failures.check(not CONTROL.search(text), "a control character in the report")
    suite = root.find("testsuite")
    # The hostile log's lines under its forged header are a case of their own (a warning).
    failures.check(counts(suite) == {"tests": "5", "failures": "4", "errors": "0", "skipped": "0"},
                   f"hostile counts {counts(suite)}")


class Page(html.parser.HTMLParser):
    """The elements of a page in order, each [tag, attributes, the text directly inside it]."""
    EMPTY = {"meta"}

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.elements = []
        self.open = []
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attributes):
        element = [tag, dict(attributes), ""]
        self.elements.append(element)
        if tag not in self.EMPTY:
            self.open.append(element)

    def handle_endtag(self, tag):
        while self.open and self.open.pop()[0] != tag:
            pass

    def handle_data(self, data):
        if self.open:
            self.open[-1][2] += data


def lines_of(page):
    """The strip's lines: (classes, slip text, findings beside it)."""
    lines = []
    for tag, attributes, text in page.elements:
        if tag == "div" and "l" in attributes.get("class", "").split():
            lines.append([attributes["class"].split(), None, []])
        elif tag == "code" and lines and lines[-1][1] is None:
            lines[-1][1] = text
        elif tag == "span" and lines:
            lines[-1][2].append((attributes.get("class"), text))
    return lines


def check_page(text, failures, what):
    page = Page(text)
    tags = [element[0] for element in page.elements]
    failures.check(tags[:3] == ["html", "head", "meta"] and
                   page.elements[3][1].get("http-equiv") == "Content-Security-Policy",
                   f"{what}: the policy is not the head's first rule")
    policy = page.elements[3][1].get("content", "")
    failures.check("default-src 'none'" in policy and "script-src" not in policy,
                   f"{what}: the policy allows more than styles: {policy}")
    metas = {attributes.get("name"): attributes.get("content") for tag, attributes, _
             in page.elements if tag == "meta"}
    failures.check(metas.get("viewport") == "width=device-width, initial-scale=1",
                   f"{what}: the page is not laid out for a phone's width")
    for tag, attributes, _ in page.elements:
        failures.check(tag in HTML_ELEMENTS, f"{what}: an element <{tag}>")
        for name, value in attributes.items():
            failures.check(name in HTML_ATTRIBUTES, f"{what}: an attribute {name}")
            if name == "href":
                failures.check(re.fullmatch(r"#record-\d+", value or ""), f"{what}: a link {value}")
    return page


def slips_of(page):
    """Each section's slip lines, by its anchor."""
    slips, current = {}, None
    for tag, attributes, text in page.elements:
        if tag == "section":
            current = slips.setdefault(attributes["id"], [])
        elif tag == "div" and current is not None:
            current.append(attributes.get("class", "").split())
        elif tag == "code" and current and isinstance(current[-1], list):
            classes = current.pop()
            if "top" not in classes and "end" not in classes:
                current.append(text)
    return slips


def printed_slips(out):
    """The slip lines `receipts` prints, by record anchor."""
    slips = {}
    for number, body in re.findall(r"^record (\d+): [^\n]*\n((?:  \|[^\n]*\n)*)", out, re.M):
        slips[f"record-{number}"] = [line[4:] for line in body.split("\n") if line]
    return slips


def banner(page):
    return [text for tag, attributes, text in page.elements if tag == "p" and
            "banner" in attributes.get("class", "").split()]


def group_html(command, folder, failures):
    out, _ = run(command, folder, ["receipts", "--html", "small.log"], 0)
    page = check_page(out, failures, "small.log")
    plain, _ = run(command, folder, ["receipts", "small.log"], 0)
    failures.check(slips_of(page) == printed_slips(plain),
                   "the page's slips are not receipts' slips")
    lines = lines_of(page)
    marked = [(text, beside) for classes, text, beside in lines if "error" in classes
              and "top" not in classes]
    failures.check(marked == [
        ("НАЛИЧНЫМИ" + " " * 37 + "=1 234,50", [("error", 'record 3, Cash: "1 234,50" is not a '
                                                  "number; write 1234.50 (digits and a dot)")]),
        ("ИТОГ" + " " * 45 + "=45.00", [("error", "record 4, Payments: 40.00 in all is short "
                                                   "of the total 45.00 (by 5.00)")])],
        f"the marked lines {marked}")
    # The documents with findings come first, then the sound ones, folded.
    tops = [(classes, beside) for classes, _, beside in lines if "top" in classes]
    failures.check([("error" in classes) for classes, _ in tops] ==
                   [True, True, True, False, False], "the strips' tops are not marked so")
    failures.check(tops[2][1] and tops[2][1][0][1].startswith("record 6: not XML"),
                   "the finding of the record that is no XML is not at its top")
    ids = [attributes["id"] for tag, attributes, _ in page.elements if tag == "section"]
    failures.check(ids == ["record-3", "record-4", "record-6", "record-2", "record-5"],
                   f"anchors {ids}")
    fold = out.index("<details>")
    failures.check(out.index('id="record-6"') < fold < out.index('id="record-2"') <
                   out.index("</details>"), "the sound documents are not folded")
    failures.check(banner(page) == ["FAIL · 5 documents, 3 receipts with an error, 0 with "
                                    "warnings only"], f"the banner {banner(page)}")
    failures.check("findings: 3 errors, 0 warnings · records without a document: 2" in out and
                   "2 sound documents</summary>" in out and
                   re.search(r"orvane-host \S+ · made \d{4}-\d\d-\d\dT[\d:]{8} · the log: 1,\d{3} "
                             r"bytes", out), "the summary's counts and metadata")
    links = [(attributes["href"], text) for tag, attributes, text in page.elements if tag == "a"
             and text.strip().isdigit()]
    failures.check(links == [("#record-6", "6"), ("#record-3", "3"), ("#record-4", "4")],
                   f"the rule table's links {links}")
    failures.check("<td>the payments cover the total <code>paid-in-full</code></td>" in out,
                   "the rule is not named in words beside its slug")

    out, _ = run(command, folder, ["receipts", "--html", "--width", "32", "warned.log"], 0)
    warned = [line for line in lines_of(check_page(out, failures, "warned")) if "warning"
              in line[0]]
    failures.check([line[1] for line in warned] == ["", "КАССИР"],
                   f"the warned lines at width 32 {warned}")
    failures.check(banner(Page(out)) == ["PASS · 1 document, 0 receipts with an error, 1 with "
                                         "warnings only"], f"the warned banner {banner(Page(out))}")

    out, _ = run(command, folder, ["receipts", "--html", "placed.log"], 0)
    placed = [(classes[1:], text.split()[0], [finding.split(":")[0] for _, finding in beside])
              for classes, text, beside in lines_of(check_page(out, failures, "placed")) if beside]
    failures.check(placed == [
        (["error"], "СНО", ["record 1, TaxationSystem"]),
        (["error"], "Хлеб", ["record 1, position 1, PaymentMethod"]),
        (["warning"], "НДС", ["record 1, position 1, VATRate"])], f"findings placed {placed}")

    out, _ = run(command, folder, ["receipts", "--html", "many.log"], 0)
    rows = re.findall(r'<tr class="error"><td>[^<]*<code>position-complete</code></td><td>error'
                      r'</td><td>(\d+)</td><td>((?:<a href="#record-\d+">\d+</a> )*)(and \d+ more)?'
                      r'</td>', out)
    failures.check(len(rows) == 1 and rows[0][0] == "206" and rows[0][1].count("<a ") == 100
                   and rows[0][2] == "and 3 more", f"the rule's row on many receipts {rows}")

    # The coverage beside the findings: every value listed, a zero marked.
    out, _ = run(command, folder, ["receipts", "--html", "small.log"], 0)
    rows = re.findall(r'<tr class="(\w*)"><td>([^<]*)</td><td>([^<]*)</td><td class="n">(\d+)'
                      r'</td></tr>', out[out.find('<details class="coverage"'):])
    failures.check(("", "1", "ПРИХОД", "3") in rows and
                   ("zero", "2", "ВОЗВРАТ ПРИХОДА", "0") in rows and
                   ("zero", "22", "НДС 22%", "0") in rows, f"the coverage rows {rows[:12]}")

    for words in (["--html", "--json"], ["--html", "--follow"]):
        _, err = run(command, folder, ["receipts", *words, "small.log"], 2)
        failures.check("--html makes one page" in err, f"{words}: {err!r}")
    # The page of a log that cannot be read says so at its top.
    out, _ = run(command, folder, ["receipts", "--html", "missing.log"], 1)
    failures.check(banner(check_page(out, failures, "missing"))[:1] ==
                   ["LOG NOT READ · 0 documents, 0 receipts with an error, 0 with warnings only"],
                   f"the page of a missing log {banner(Page(out))}")


def group_html_files(command, folder, failures):
    """receipts FILE --html PAGE: written as the JUnit report is, and a large log's page kept
    light."""
    page = os.path.join(folder, "page.html")
    run(command, folder, ["receipts", "small.log", "--html", page], 0)
    out, _ = run(command, folder, ["receipts", "--html", "small.log"], 0)
    with open(page, encoding="utf-8") as file:
        written = file.read()
    made = re.compile(r" · made [^ ]+")
    failures.check(made.sub("", written) == made.sub("", out),
                   "the page's file is not the page receipts prints")
    with open(os.path.join(folder, "small.log"), "rb") as file:
        log = file.read()
    _, err = run(command, folder, ["receipts", "page.html", "--html", "small.log"], 2)
    failures.check("swapped" in err, f"a swapped page: {err!r}")
    _, err = run(command, folder, ["receipts", "small.log", "--html", "small.log"], 2)
    failures.check("it is the file the report is made of" in err, f"the log as its page: {err!r}")
    with open(os.path.join(folder, "small.log"), "rb") as file:
        failures.check(file.read() == log, "the log was replaced by its page")
    # A log that cannot be read replaces the page before with one that says so.
    run(command, folder, ["receipts", "missing.log", "--html", page], 1)
    with open(page, encoding="utf-8") as file:
        failures.check(banner(Page(file.read()))[:1] == [
            "LOG NOT READ · 0 documents, 0 receipts with an error, 0 with warnings only"],
            "a failed run left the page before")
    failures.check(partial_files(folder) == [], "a partial file is left")

    # Every document with a finding is drawn, and at most a thousand sound ones unless all
    # are asked for.
    sound, faulty = (SALE, package('Cash="45"')), (SALE, package('Cash="1 234,50"'))
    with open(os.path.join(folder, "sound.log"), "wb") as file:
        file.write(receipt_log(*[sound] * 1000, faulty, *[sound] * 3, faulty))
    out, _ = run(command, folder, ["receipts", "sound.log", "--html"], 0)
    sections = re.findall(r'<section id="record-(\d+)"', out)
    failures.check(sections[:2] == ["1001", "1005"] and len(sections) == 1002 and
                   "1,003 sound documents: the first 1,000 drawn, 3 left out" in out,
                   f"the sound documents drawn: {len(sections)}, {sections[:3]}")
    out, _ = run(command, folder, ["receipts", "sound.log", "--html", "--html-all"], 0)
    failures.check(len(re.findall(r'<section id="record-', out)) == 1005 and "left out" not in out,
                   "--html-all left documents out")
    _, err = run(command, folder, ["receipts", "sound.log", "--html-all"], 2)
    failures.check("--html-all goes with --html" in err, f"--html-all alone: {err!r}")


def group_html_hostile(command, folder, failures):
    for log in hostile_logs(command):
        out, _ = run(command, folder, ["receipts", "--html", log], 0)
        page = check_page(out, failures, log)
        text = "".join(element[2] for element in page.elements)
        failures.check(not CONTROL.search(text), f"{log}: a control character in the page")
        title = [text for tag, _, text in page.elements if tag == "title"]
        failures.check(title == ["receipts of " + shown_name(log)], f"the log's name {title}")
    out, _ = run(command, folder, ["receipts", "--html", "hostile.log"], 0)
    codes = [text for _, text, _ in lines_of(Page(out))]
    failures.check(SCRIPT in codes and "КАССИР " + ATTRIBUTE in codes,
                   "the hostile names are not slip text")
    findings = [finding for _, _, beside in lines_of(Page(out)) for _, finding in beside]
    failures.check(any(OVERRIDDEN_FINDING in finding for finding in findings) and
                   any(code.endswith("=\ufffd40") for code in codes),
                   "the override is not shown as a symbol in the page")


def group_large(command, folder, failures):
    """Both reports of a log larger than the memory the tool may use: they hold counts only."""
    records = 1 << 17
    block = receipt_log(*[(SALE, package('Cash="50"')), (SALE, package('Cash="40"'))] * 512)
    log = os.path.join(folder, "large.log")
    with open(log, "wb") as file:
        for _ in range(records // 1024):
            file.write(block)
    failures.check(os.path.getsize(log) > MEMORY_LIMIT_MIB << 20, "the log is too small")
    report = os.path.join(folder, "large.xml")
    run(command, folder, ["check", "--junit", report, "large.log"], 1, MEMORY_LIMIT_MIB,
        subprocess.DEVNULL)
    valid(report)
    suite = None
    for _, element in ElementTree.iterparse(report):
        if element.tag == "testcase":
            element.clear()
        elif element.tag == "testsuite":
            suite = element
    failures.check(suite is not None and counts(suite) == {
        "tests": str(records), "failures": str(records // 2), "errors": "0", "skipped": "0"},
        f"the large log's counts {counts(suite) if suite is not None else None}")
    # A record too large to hold is an error of its own, and the next record is still a case.
    huge = os.path.join(folder, "huge.log")
    with open(huge, "wb") as file:
        file.write(receipt_log((SALE, package('Cash="45"'))) + header(SALE) + CRLF)
        line = b"x" * 1000 + CRLF
        for _ in range((33 << 20) // len(line)):
            file.write(line)
        file.write(receipt_log((SALE, package('Cash="40"'))))
    root, _ = junit(command, folder, "huge.log", 1)
    suite = root.find("testsuite")
    error = suite.find("testcase/error")
    failures.check(counts(suite) == {"tests": "3", "failures": "1", "errors": "1", "skipped": "0"}
                   and [case[1] for case in cases_of(suite)][1] == "receipt, not read"
                   and record_of(suite.findall("testcase")[1]) == "record 2"
                   and error is not None and error.get("type") == "record-held"
                   and error.get("message").startswith("record 2: too large to hold"),
                   f"the record too large {cases_of(suite)}")

    with open(os.path.join(folder, "large.html"), "wb") as page:
        run(command, folder, ["receipts", "--html", "large.log"], 0, MEMORY_LIMIT_MIB, page)
    with open(os.path.join(folder, "large.html"), "rb") as page:
        text = page.read().decode("utf-8", "replace")
    end = text[-8000:]
    failures.check(f"FAIL · {records:,} documents, {records // 2:,} receipts with an error" in end
                   and end.endswith("</html>\n") and f"{records // 2:,} sound documents: the "
                   f"first 1,000 drawn" in text, f"the large page ends {end[-300:]!r}")


def chromium(*arguments):
    browser = shutil.which("chromium")
    if browser is None:
        raise AssertionError("no chromium: scripts/setup.sh installs it")
    with tempfile.TemporaryDirectory(prefix="orvane-chromium-") as profile:
        done = subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu",
                               "--hide-scrollbars", f"--user-data-dir={profile}", *arguments],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120,
                              env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS="disabled:"))
    if done.returncode != 0:
        raise AssertionError(f"chromium {arguments}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8")


def group_browser(command, folder, failures, artifacts):
    os.makedirs(artifacts, exist_ok=True)
    page = os.path.join(artifacts, "receipts-report.html")
    out, _ = run(command, folder, ["receipts", "--html", "small.log"], 0)
    with open(page, "w", encoding="utf-8") as file:
        file.write(out)
    junit(command, folder, "small.log", 1)
    shutil.copy(os.path.join(folder, "small.log.xml"), os.path.join(artifacts, "receipts.xml"))
    url = "file://" + os.path.abspath(page)
    # At a desktop's width and at a phone's, where each finding goes under its line.
    for name, size in (("receipts-report.png", "1200,1250"),
                       ("receipts-report-phone.png", "390,1500")):
        shot = os.path.join(artifacts, name)
        chromium(f"--window-size={size}", f"--screenshot={shot}", url)
        failures.check(os.path.getsize(shot) > 10000, f"no screenshot {name}")
        print(f"screenshot of the report: {shot}")

    # The page as the browser built it: the slips' text, the faulty line marked, and no
    # element or attribute made of a document's text.
    dom = chromium("--dump-dom", url)
    built = Page(dom)
    for tag, attributes, _ in built.elements:
        failures.check(tag != "script", "a script element in the built page")
        failures.check(not any(name.startswith("on") for name in attributes),
                       f"an event attribute on <{tag}>: {attributes}")
        failures.check(tag in HTML_ELEMENTS | {"tbody"}, f"an element <{tag}> in the built page")
    codes = [(classes, text) for classes, text, _ in lines_of(built)]
    for text in ("КАССОВЫЙ ЧЕК", "Хлеб ржаной", SCRIPT, "КАССИР " + ATTRIBUTE, "Спасибо!"):
        failures.check(any(text == code.strip() for _, code in codes),
                       f"the built page lacks the slip line {text!r}")
    failures.check(("НАЛИЧНЫМИ" + " " * 37 + "=1 234,50") in
                   [code for classes, code in codes if "error" in classes],
                   "the faulty line is not marked in the built page")

    # Printed, each of the 3 receipts with findings takes a page of its own, and the summary
    # one more; the sound ones stay folded.
    printed = os.path.join(artifacts, "receipts-report.pdf")
    chromium("--no-pdf-header-footer", f"--print-to-pdf={printed}", url)
    with open(printed, "rb") as file:
        pages = len(re.findall(rb"/Type\s*/Page[^s]", file.read()))
    failures.check(pages == 4, f"printed on {pages} pages, not 4")


def seconds_to_open(page):
    """The time headless Chromium takes to start, open the page and draw its top."""
    shot = page + ".png"
    start = time.monotonic()
    chromium("--window-size=1200,1250", f"--screenshot={shot}", "file://" + page)
    seconds = time.monotonic() - start
    if os.path.getsize(shot) < 1000:
        raise AssertionError(f"no screenshot of {page}")
    return seconds


def group_browser_large(command, folder, failures):
    """The page of 100,000 receipts, one in ten faulty, opens at once: it draws every faulty
    one and the first thousand sound ones."""
    block = receipt_log(*([(SALE, package('Cash="50"'))] * 9 + [(SALE, package('Cash="40"'))]))
    with open(os.path.join(folder, "receipts.log"), "wb") as file:
        file.write(block * 10_000)
    page = os.path.join(folder, "receipts.html")
    run(command, folder, ["receipts", "receipts.log", "--html", page], 0)
    empty = os.path.join(folder, "empty.html")
    with open(empty, "w") as file:
        file.write("<!DOCTYPE html><title>empty</title>")
    started = seconds_to_open(empty)  # the browser's own start
    opened = seconds_to_open(page)
    print(f"the page of 100,000 receipts ({os.path.getsize(page) / 1e6:.1f} MB) opened in "
          f"{opened:.2f} s, an empty page in {started:.2f} s")
    failures.check(opened - started < 3, f"the page took {opened - started:.2f} s to open")


GROUPS = {
    "junit": [group_junit, group_junit_names, group_junit_files, group_junit_hostile],
    "html": [group_html, group_html_files, group_html_hostile],


    "junit": [group_junit, group_junit_requirements, group_junit_hostile],
    "html": [group_html, group_html_hostile],
    "large": [group_large],
    "browser": [group_browser, group_browser_large],
}


def main():
    group, host, artifacts, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    command = emulator + [host]
    failed = False
    with tempfile.TemporaryDirectory(prefix="orvane-reports-") as folder:
        fixtures = dict(FIXTURES, **{name: SOUND_AND_FAULTY for name in hostile_logs(command)[1:]})
        for name, content in fixtures.items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        for test in GROUPS[group]:
            failures = Failures()
            try:
                if test == group_browser:
                    test(command, folder, failures, artifacts)
                else:
                    test(command, folder, failures)
            except (AssertionError, ElementTree.ParseError, OSError) as error:
                failures.problems.append(str(error))
            status = "FAIL" if failures.problems else "ok  "
            print(f"{status} {test.__name__}")
            for problem in failures.problems:
                print("     " + problem)
            failed = failed or bool(failures.problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
