#!/usr/bin/env python3
"""The reports of orvane-host for a test pipeline, read as their readers read them: the JUnit
report of `check --junit` parsed as a CI server parses it, the page of `receipts --html`
parsed as markup and, in the browser group, rendered by headless Chromium.

usage: reports_test.py GROUP HOST ARTIFACTS [EMULATOR ...]

GROUP is junit, html, large or browser; ARTIFACTS the folder that keeps the browser's
screenshot and the reports it was shown.
"""
import glob
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from cli_test import (CRLF, HOSTILE_LOG, MEMORY_LIMIT_MIB, RECEIPTS_LOG, SALE,  # noqa: E402
                      TEXT, header, memory_limit, package, receipt_log)

# What a document may carry to break a report: markup, a quote that ends an attribute, the
# end of a CDATA section, and the controls a document's XML may hold (DEL, C1), which a
# report shows as the other views do. A log's name may hold the C0 controls too.
SCRIPT = "<script>alert(1)</script>"
ATTRIBUTE = '" onmouseover="alert(2)'
HOSTILE_NAMES = package('Cash="40"').replace(
    "Хлеб ржаной", "&lt;script&gt;alert(1)&lt;/script&gt;").replace(
    "Иванова А. А.", "&quot; onmouseover=&quot;alert(2)")
CONTROLS = package('Cash="40"').replace("Хлеб ржаной", "]]&gt; &#x7f; &#x85; end")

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
HOSTILE = HOSTILE_LOG + receipt_log((SALE, HOSTILE_NAMES), (SALE, CONTROLS))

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
JUNIT_ELEMENTS = {"testsuites", "testsuite", "testcase", "failure", "error", "system-out"}
JUNIT_ATTRIBUTES = {"name", "tests", "failures", "errors", "skipped", "time", "classname",
                    "message", "type"}
HTML_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "header", "h1", "p", "table",
                 "tr", "th", "td", "a", "section", "h2", "div", "code", "span",
                 "details", "summary", "h3", "small"}  # the coverage's too
HTML_ATTRIBUTES = {"lang", "charset", "http-equiv", "content", "name", "class", "id", "href",
                   "open"}
# Control pictures (U+2400..U+2421) and U+FFFD stand for controls.
CONTROL = re.compile(r"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]")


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


def junit(command, folder, log, code, *options):
    """The report of `check LOG --junit` as an element tree, with check's output."""
    report = os.path.join(folder, log + ".xml")
    out, _ = run(command, folder, ["check", *options, "--junit", report, log], code)
    tree = ElementTree.parse(report)
    return tree.getroot(), out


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
    failures.check(suite.get("name") == "sound-and-faulty.log", "the suite is not the log's name")
    failures.check(counts(suite) == {"tests": "2", "failures": "1", "errors": "0", "skipped": "0"},
                   f"sound and faulty counts {counts(suite)}")
    failures.check(counts(root) == counts(suite), "testsuites counts differ from the suite's")
    failures.check(cases_of(suite) == [
        ("CheckFiscalization", "record 1, receipt, total 45.00", []),
        ("CheckFiscalization", "record 2, receipt, total 45.00", ["failure", "system-out"])],
        f"sound and faulty cases {cases_of(suite)}")
    failure = suite.find("testcase/failure")
    failures.check(failure.get("message") == 'record 2, Cash: "1 234,50" is not a number; '
                   "write 1234.50 (digits and a dot)" and failure.get("type") == "number-form",
                   f"the failure {failure.attrib}")
    failures.check("=1 234,50" in suite.find("testcase/system-out").text,
                   "the faulty receipt's slip is not in its system-out")

    # Records without a document are no test cases; a record that is no XML is an error,
    # one of another root a failure; each failure's text holds all its findings.
    root, out = junit(command, folder, "small.log", 1)
    suite = root.find("testsuite")
    plain, _ = run(command, folder, ["check", "small.log"], 1)
    failures.check(out == plain, "check's own output changed with --junit")
    failures.check(counts(suite) == {"tests": "5", "failures": "2", "errors": "1", "skipped": "0"},
                   f"small log counts {counts(suite)}")
    failures.check([case[2] for case in cases_of(suite)] == [
        [], ["failure", "system-out"], ["failure", "system-out"], [], ["error"]],
        f"small log cases {cases_of(suite)}")
    error = suite.findall("testcase")[4]
    failures.check(error.get("name") == "record 6, receipt, not read" and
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
        ("Открытие смены", "record 2, lines without a document", ["system-out"])] and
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

    # The report replaces the one before whole, and leaves no partial file; a log that cannot
    # be read leaves the report before as it was.
    report = os.path.join(folder, "kept.xml")
    with open(report, "w") as file:
        file.write("the report of the run before")
    run(command, folder, ["check", "--junit", report, "missing.log"], 2)
    with open(report) as file:
        failures.check(file.read() == "the report of the run before",
                       "a failed run touched the report before")
    run(command, folder, ["check", "sound-and-faulty.log", "--junit", report], 1)
    failures.check(ElementTree.parse(report).getroot().tag == "testsuites", "not replaced")
    failures.check(glob.glob(os.path.join(folder, "*.part")) == [], "a partial file is left")
    run(command, folder, ["check", "--junit", "отчёт о чеках.xml", "small.log"], 1)
    failures.check(ElementTree.parse(os.path.join(folder, "отчёт о чеках.xml")).getroot().tag
                   == "testsuites", "no report under a Cyrillic name")

    # A report that cannot be written fails the check (exit 2), before anything is read.
    _, err = run(command, folder, ["check", "--junit", "{dir}/missing/r.xml", "small.log"], 2)
    failures.check("cannot write the report" in err, f"unwritable report: {err!r}")
    _, err = run(command, folder, ["check", "--junit", folder, "small.log"], 2)
    failures.check("it is a folder" in err, f"a folder as the report: {err!r}")
    with open(os.path.join(folder, "small.log"), "rb") as file:
        log = file.read()
    for report in ("small.log", "./small.log"):
        _, err = run(command, folder, ["check", "--junit", report, "small.log"], 2)
        failures.check("it is the file the report is made of" in err, f"the log as the report: {err!r}")
    with open(os.path.join(folder, "small.log"), "rb") as file:
        failures.check(file.read() == log, "the log was replaced by its report")
    _, err = run(command, folder, ["check", "small.log", "--junit"], 2)
    failures.check("--junit needs a REPORT file" in err, f"--junit alone: {err!r}")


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
    failures.check(counts(root) == {"tests": "4", "failures": "2", "errors": "0", "skipped": "0"},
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
    failures.check("]]> ␡ \ufffd end" in text, "the controls are not shown as the views show them")
    failures.check(not CONTROL.search(text), "a control character in the report")
    suite = root.find("testsuite")
    # The hostile log's lines under its forged header are a case of their own (a warning).
    failures.check(counts(suite) == {"tests": "4", "failures": "3", "errors": "0", "skipped": "0"},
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
    for tag, attributes, _ in page.elements:
        failures.check(tag in HTML_ELEMENTS, f"{what}: an element <{tag}>")
        for name, value in attributes.items():
            failures.check(name in HTML_ATTRIBUTES, f"{what}: an attribute {name}")
            if name == "href":
                failures.check(re.fullmatch(r"#record-\d+", value or ""), f"{what}: a link {value}")
    return page


def group_html(command, folder, failures):
    out, _ = run(command, folder, ["receipts", "--html", "small.log"], 0)
    page = check_page(out, failures, "small.log")
    plain, _ = run(command, folder, ["receipts", "small.log"], 0)
    slip = [line[4:] for line in plain.split("\n") if line.startswith("  | ")]
    lines = lines_of(page)
    shown = [text for classes, text, _ in lines if "top" not in classes and "end" not in classes]
    failures.check(shown == slip, "the page's slips are not receipts' slips")
    marked = [(text, beside) for classes, text, beside in lines if "error" in classes
              and "top" not in classes]
    failures.check(marked == [
        ("НАЛИЧНЫМИ" + " " * 37 + "=1 234,50", [("error", 'record 3, Cash: "1 234,50" is not a '
                                                  "number; write 1234.50 (digits and a dot)")]),
        ("ИТОГ" + " " * 45 + "=45.00", [("error", "record 4, Payments: 40.00 in all is short "
                                                   "of the total 45.00 (by 5.00)")])],
        f"the marked lines {marked}")
    tops = [(classes, beside) for classes, _, beside in lines if "top" in classes]
    failures.check([("error" in classes) for classes, _ in tops] ==
                   [False, True, True, False, True], "the strips' tops are not marked so")
    failures.check(tops[4][1] and tops[4][1][0][1].startswith("record 6: not XML"),
                   "the finding of the record that is no XML is not at its top")
    ids = [attributes["id"] for tag, attributes, _ in page.elements if tag == "section"]
    failures.check(ids == ["record-2", "record-3", "record-4", "record-5", "record-6"],
                   f"anchors {ids}")
    failures.check("documents: 5 · with an error: 3 · errors: 3 · warnings: 0 · records "
                   "without a document: 2" in out, "the summary's counts")
    links = [(attributes["href"], text) for tag, attributes, text in page.elements if tag == "a"
             and text.strip().isdigit()]
    failures.check(links == [("#record-6", "6"), ("#record-3", "3"), ("#record-4", "4")],
                   f"the rule table's links {links}")

    out, _ = run(command, folder, ["receipts", "--html", "--width", "32", "warned.log"], 0)
    warned = [line for line in lines_of(check_page(out, failures, "warned")) if "warning"
              in line[0]]
    failures.check([line[1] for line in warned] == ["", "КАССИР"],
                   f"the warned lines at width 32 {warned}")

    out, _ = run(command, folder, ["receipts", "--html", "placed.log"], 0)
    placed = [(classes[1:], text.split()[0], [finding.split(":")[0] for _, finding in beside])
              for classes, text, beside in lines_of(check_page(out, failures, "placed")) if beside]
    failures.check(placed == [
        (["error"], "СНО", ["record 1, TaxationSystem"]),
        (["error"], "Хлеб", ["record 1, position 1, PaymentMethod"]),
        (["warning"], "НДС", ["record 1, position 1, VATRate"])], f"findings placed {placed}")

    out, _ = run(command, folder, ["receipts", "--html", "many.log"], 0)
    rows = re.findall(r'<tr class="error"><td>position-complete</td><td>error</td><td>(\d+)</td>'
                      r'<td>((?:<a href="#record-\d+">\d+</a> )*)(and \d+ more)?</td>', out)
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
    run(command, folder, ["receipts", "--html", "missing.log"], 1)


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
                   and [case[1] for case in cases_of(suite)][1] == "record 2, receipt, not read"
                   and error is not None and error.get("type") == "record-held"
                   and error.get("message").startswith("record 2: too large to hold"),
                   f"the record too large {cases_of(suite)}")

    with open(os.path.join(folder, "large.html"), "wb") as page:
        run(command, folder, ["receipts", "--html", "large.log"], 0, MEMORY_LIMIT_MIB, page)
    with open(os.path.join(folder, "large.html"), "rb") as page:
        page.seek(-8000, os.SEEK_END)
        end = page.read().decode("utf-8", "replace")
    failures.check(f"documents: {records} · with an error: {records // 2}" in end and
                   end.endswith("</html>\n"), f"the large page ends {end[-300:]!r}")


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
    shot = os.path.join(artifacts, "receipts-report.png")
    chromium("--window-size=1200,1250", f"--screenshot={shot}", url)
    failures.check(os.path.getsize(shot) > 10000, "no screenshot")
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

    # Printed, each of the 5 receipts takes a page of its own, and the summary one more.
    printed = os.path.join(artifacts, "receipts-report.pdf")
    chromium("--no-pdf-header-footer", f"--print-to-pdf={printed}", url)
    with open(printed, "rb") as file:
        pages = len(re.findall(rb"/Type\s*/Page[^s]", file.read()))
    failures.check(pages == 6, f"printed on {pages} pages, not 6")


GROUPS = {
    "junit": [group_junit, group_junit_requirements, group_junit_hostile],
    "html": [group_html, group_html_hostile],
    "large": [group_large],
    "browser": [group_browser],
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
                if group == "browser":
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
