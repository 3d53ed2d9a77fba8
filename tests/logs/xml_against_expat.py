"""The XML reader judged as Python's expat judges XML: each document of the table is read by
xml_probe (the reader as `check` reads a file) and by expat, and both must agree on whether it
is well-formed and, when it is, on every element, attribute value and run of character data.
A case that expat judges otherwise says why; expat must then disagree, so that the reason
stays true. A few documents are also given to `orvane-host check`, whose message must name the
file, the byte offset and the encoding, and two windows-1251 files to `orvane-host diff`.

Usage: xml_against_expat.py XML_PROBE ORVANE_HOST [EMULATOR...]"""

import json
import os
import re
import subprocess
import sys
import tempfile
import xml.parsers.expat

# Why this reader and expat part on a case.
OLDER_NAMES = "expat knows the name characters of XML 1.0's fourth edition, not the fifth's"
ANY_VERSION = "expat takes any version; XML 1.0 writes it 1. and digits"
NO_DTD = "expat reads a DTD; this reader refuses one that could declare entities"
ONE_NAME = "expat takes other names of the encodings too; this reader takes each by one name"
MARK_WINS = "expat reads by the byte-order mark of UTF-8 and passes over the declaration"


def decl(body):
    return f"<?xml {body}?><r/>"


def utf16(text, order):
    return text.encode("utf-16-le" if order == "le" else "utf-16-be")


# (what the case shows, the document, whether it is well-formed, why expat differs or None)
CASES = [
    # Line ends: CR LF and a lone CR are one line feed before anything else; in a value each
    # then reads as a space, and what a reference writes is not read again.
    ("CR LF in a value is one space", b'<r a="x\r\ny"/>', True, None),
    ("a lone CR in a value is one space", b'<r a="x\ry"/>', True, None),
    ("CR CR LF in a value is two spaces", b'<r a="x\r\r\ny"/>', True, None),
    ("tab and LF in a value", b"<r a='\tx\ny\t'/>", True, None),
    ("references to CR and LF stay as written", b'<r a="x&#13;&#10;y&#xD;&#9;z"/>', True, None),
    ("a reference beside a literal line end", b'<r a="&#13;\r\n&#10;"/>', True, None),
    ("CR LF and lone CRs in text", b"<r>a\r\nb\rc\r\r\nd\n\re</r>", True, None),
    ("a reference to CR in text stays", b"<r>a&#13;\r\nb&#xD;</r>", True, None),
    ("CR LF in CDATA", b"<r><![CDATA[a\r\nb\rc]]>\r\n</r>", True, None),
    ("line ends between attributes", b"<r\r\na='1'\rb='2'\r\n/>", True, None),
    ("entities in a value", b"<r a='&lt;&amp;&gt;&quot;&apos;'/>", True, None),
    # Characters: U+FFFE and U+FFFF are none of XML's.
    ("U+FFFE in text", "<r>\ufffe</r>".encode(), False, None),
    ("U+FFFF in a value", "<r a='\uffff'/>".encode(), False, None),
    ("U+FFFD is a character", "<r a='\ufffd'>\ufffd</r>".encode(), True, None),
    ("a C1 control is a character", "<r>\u0085\u0081</r>".encode(), True, None),
    ("a supplementary character in text", "<r>\U0001F600</r>".encode(), True, None),
    # Encodings of a file.
    ("UTF-8 by default", "<r a='Хлеб'/>".encode(), True, None),
    ("UTF-8 declared", '<?xml version="1.0" encoding="UTF-8"?><r a="Хлеб"/>'.encode(), True, None),
    ("utf-8 declared in small letters", "<?xml version='1.0' encoding='utf-8'?><r/>".encode(),
     True, None),
    ("UTF-8 with its mark", b"\xef\xbb\xbf<r a='\xd0\xa5'/>", True, None),
    ("windows-1251 declared",
     '<?xml version="1.0" encoding="windows-1251"?><r a="Хлеб">Итого</r>'.encode("cp1251"),
     True, None),
    ("WINDOWS-1251 in capitals", "<?xml version='1.0' encoding='WINDOWS-1251'?><r a='Я'/>"
     .encode("cp1251"), True, None),
    ("0x98, the byte windows-1251 leaves undefined",
     b"<?xml version='1.0' encoding='windows-1251'?><r a='\x98'/>", False, None),
    ("UTF-16 little-endian with its mark", b"\xff\xfe" + utf16("<r a='Хлеб'/>", "le"), True, None),
    ("UTF-16 big-endian with its mark", b"\xfe\xff" + utf16("<r>\U0001F600</r>", "be"), True, None),
    ("UTF-16 declared with its mark",
     b"\xff\xfe" + utf16("<?xml version='1.0' encoding='UTF-16'?><r/>", "le"), True, None),
    ("UTF-16 whose declaration names UTF-8",
     b"\xff\xfe" + utf16("<?xml version='1.0' encoding='UTF-8'?><r/>", "le"), False, None),
    ("UTF-16 declared without the mark", b"<?xml version='1.0' encoding='UTF-16'?><r/>", False,
     None),
    ("UTF-16 with a lone surrogate", b"\xff\xfe" + utf16("<r>", "le") + b"\x00\xd8"
     + utf16("</r>", "le"), False, None),
    ("UTF-16 cut inside a character", b"\xff\xfe" + utf16("<r/>", "le") + b"\x20", False, None),
    ("a byte not valid in UTF-8", b"<r a='\xc3('/>", False, None),
    ("an overlong sequence", b"<r a='\xc0\xaf'/>", False, None),
    ("a surrogate written in UTF-8", b"<r>\xed\xa0\x80</r>", False, None),
    ("past U+10FFFF", b"<r>\xf4\x90\x80\x80</r>", False, None),
    ("a cut sequence at the end", b"<r/>\xd0", False, None),
    ("ISO-8859-5 is not read", "<?xml version='1.0' encoding='ISO-8859-5'?><r a='Я'/>"
     .encode("iso-8859-5"), False, ONE_NAME),
    ("cp1251 is not the name read", b"<?xml version='1.0' encoding='cp1251'?><r/>", False,
     ONE_NAME),
    ("an encoding no one knows", b"<?xml version='1.0' encoding='x-unknown'?><r/>", False, None),
    ("the mark of UTF-8 with windows-1251 declared",
     b"\xef\xbb\xbf<?xml version='1.0' encoding='windows-1251'?><r/>", False, MARK_WINS),
    # Names: the characters of XML 1.0, fifth edition.
    ("Cyrillic names", "<Чек Сумма='1'><Позиция/></Чек>".encode(), True, None),
    ("names of Latin letters with marks", "<élan ñ='1'/>".encode(), True, None),
    ("a name with _ : . - and digits", b"<_a:b.c-1 x.y-z_0='1'/>", True, None),
    ("a middle dot after a name's start", "<a\u00b7b/>".encode(), True, None),
    ("a middle dot starting a name", "<\u00b7a/>".encode(), False, None),
    ("a combining mark after a name's start", "<a\u0300/>".encode(), True, None),
    ("a combining mark starting a name", "<\u0300a/>".encode(), False, None),
    ("no-break space in a name", "<a\u00a0b/>".encode(), False, None),
    ("« and » around a name", "<\u2039a\u00ab/>".encode(), False, None),
    ("a curly quote in an attribute name", "<r a\u201cb='1'/>".encode(), False, None),
    ("a dash in a name", "<a\u2013b/>".encode(), False, None),
    ("§ in a name", "<a\u00a7/>".encode(), False, None),
    ("© in a name", "<a\u00a9/>".encode(), False, None),
    ("° in a name", "<a\u00b0/>".encode(), False, None),
    ("× in a name", "<a\u00d7/>".encode(), False, None),
    ("÷ in a name", "<a\u00f7/>".encode(), False, None),
    ("U+037E, the Greek question mark", "<a\u037e/>".encode(), False, None),
    ("U+2000, a space", "<a\u2000/>".encode(), False, None),
    ("U+3000, the ideographic space", "<\u3000a/>".encode(), False, None),
    ("a name in a reference", "<r>&\u00ab;</r>".encode(), False, None),
    ("a supplementary name character", "<\U00010000/>".encode(), True, OLDER_NAMES),
    ("U+2070 starts a name", "<\u2070/>".encode(), True, OLDER_NAMES),
    ("U+203F follows a name's start", "<a\u203f/>".encode(), True, OLDER_NAMES),
    ("U+2C00 starts a name", "<\u2c00/>".encode(), True, OLDER_NAMES),
    ("U+F900 starts a name", "<\uf900/>".encode(), True, OLDER_NAMES),
    ("U+02FF starts a name", "<\u02ff/>".encode(), True, OLDER_NAMES),
    ("U+0E33 starts a name in both editions", "<\u0e33/>".encode(), True, None),
    # The declaration.
    ("version 1.0", decl('version="1.0"'), True, None),
    ("version in single quotes, space around =", decl("version = '1.0' "), True, None),
    ("every pseudo-attribute", decl('version="1.0" encoding="UTF-8" standalone="yes"'), True, None),
    ("standalone no", decl("version='1.0' standalone='no'"), True, None),
    ("version 1.1", decl('version="1.1"'), True, None),
    ("line ends inside the declaration", decl('\r\nversion="1.0"\r\n'), True, None),
    ("standalone maybe", decl('version="1.0" standalone="maybe"'), False, None),
    ("standalone YES", decl('version="1.0" standalone="YES"'), False, None),
    ("an empty encoding", decl('version="1.0" encoding=""'), False, None),
    ("an encoding with a space", decl('version="1.0" encoding="UTF 8"'), False, None),
    ("an encoding starting with a digit", decl('version="1.0" encoding="8bit"'), False, None),
    ("an encoding starting with -", decl('version="1.0" encoding="-x"'), False, None),
    ("a version with a space", decl('version=" 1.0"'), False, None),
    ("a version with a tab", decl('version="1.0\t"'), False, None),
    ("a reference in the version", decl('version="1&#46;0"'), False, None),
    ("a reference in the encoding", decl('version="1.0" encoding="UTF&#45;8"'), False, None),
    ("version 1.", decl('version="1."'), False, ANY_VERSION),
    ("version 2.0", decl('version="2.0"'), False, ANY_VERSION),
    ("version 1.x", decl('version="1.x"'), False, ANY_VERSION),
    ("no version", decl('encoding="UTF-8"'), False, None),
    ("nothing at all", "<?xml?><r/>", False, None),
    ("standalone before encoding", decl('version="1.0" standalone="yes" encoding="UTF-8"'), False,
     None),
    ("an unknown pseudo-attribute", decl('version="1.0" other="x"'), False, None),
    ("no space before encoding", decl('version="1.0"encoding="UTF-8"'), False, None),
    ("an unquoted version", decl("version=1.0"), False, None),
    ("the declaration not at the start", " " + decl('version="1.0"'), False, None),
    ("an instruction named xml-stylesheet", "<?xml-stylesheet href='a'?><r/>", True, None),
    # Document type declarations.
    ("a bare DOCTYPE", "<!DOCTYPE CheckPackage><CheckPackage/>", True, None),
    ("a bare DOCTYPE with space", "<!DOCTYPE r \r\n><!-- c --><r/>", True, None),
    ("a DOCTYPE after the declaration and a comment",
     '<?xml version="1.0"?>\n<!--c-->\n<!DOCTYPE r>\n<r/>', True, None),
    ("a DOCTYPE with an internal subset", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", False,
     NO_DTD),
    ("a DOCTYPE with an empty internal subset", "<!DOCTYPE r []><r/>", False, NO_DTD),
    ("a DOCTYPE naming an external DTD", "<!DOCTYPE r SYSTEM 'r.dtd'><r/>", False, NO_DTD),
    ("two DOCTYPEs", "<!DOCTYPE r><!DOCTYPE r><r/>", False, None),
    ("a DOCTYPE after the root", "<r/><!DOCTYPE r>", False, None),
    ("a DOCTYPE without a name", "<!DOCTYPE><r/>", False, None),
    ("a DOCTYPE without a space", "<!DOCTYPEr><r/>", False, None),
]


def expat_reading(document):
    """(problem or None, events) as expat hands the document to an application."""
    parser = xml.parsers.expat.ParserCreate()
    parser.ordered_attributes = True
    events, text = [], []

    def flush():
        if text:
            events.append(["text", "".join(text)])
            text.clear()

    def start(name, attributes):
        flush()
        events.append(["start", name, [list(pair) for pair in zip(attributes[::2],
                                                                   attributes[1::2])]])

    def end(name):
        flush()
        events.append(["end", name])

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text.append
    try:
        parser.Parse(document, True)
    except xml.parsers.expat.ExpatError as error:
        return str(error), events
    except LookupError as error:  # an encoding Python does not know
        return str(error), events
    flush()
    return None, events


def main():
    probe, host, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvane-xml-") as folder:
        paths = []
        for number, (_, document, _, _) in enumerate(CASES):
            paths.append(os.path.join(folder, f"case-{number:03}.xml"))
            with open(paths[-1], "wb") as file:
                file.write(document if isinstance(document, bytes) else document.encode())
        output = os.path.join(folder, "read.jsonl")
        subprocess.run(emulator + [probe, output] + paths, check=True, timeout=120)
        with open(output, encoding="utf-8") as file:
            readings = [json.loads(line) for line in file]
        if len(readings) != len(CASES):
            failures.append(f"{len(readings)} readings for {len(CASES)} cases")
        for (label, document, well_formed, differs), reading in zip(CASES, readings):
            problem = reading["problem"]
            expat_problem, expat_events = expat_reading(document if isinstance(document, bytes)
                                                        else document.encode())
            said = []
            if (problem == "") != well_formed:
                said.append("read as " + ("well-formed" if not problem else f"not: {problem}"))
            expat_agrees = (expat_problem is None) == well_formed
            if differs is None and not expat_agrees:
                said.append(f"expat judges otherwise ({expat_problem or 'well-formed'})")
            if differs is not None and expat_agrees:
                said.append(f"expat no longer differs, though the case says: {differs}")
            if well_formed and not problem and expat_problem is None \
                    and reading["events"] != expat_events:
                said.append(f"read {reading['events']}, expat reads {expat_events}")
            print(("ok   " if not said else "FAIL ") + label)
            failures += [f"{label}: {line}" for line in said]
        failures += check_messages(folder, host, emulator)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


# `check` of a file that is not XML in its encoding: the message names the file, the offset
# of the byte and the encoding.
MESSAGES = [
    ("undefined.xml", b"<?xml version='1.0' encoding='windows-1251'?><r a='\xcf\x98'/>",
     r"undefined\.xml: byte 52 \(0x98\) is not a character of windows-1251"),
    ("broken.xml", b"\xef\xbb\xbf<r a='\xd0\xa5\xd0'/>",
     r"broken\.xml: byte 11 \(0xD0\) is not valid in UTF-8"),
    ("koi8.xml", b"<?xml version='1.0' encoding='KOI8-R'?><r/>",
     r"koi8\.xml: its declaration names the encoding KOI8-R \(at byte 30\), which is not read"),
    ("surrogate.xml", b"\xff\xfe" + utf16("<r>", "le") + b"\x00\xdc",
     r"surrogate\.xml: byte 8 starts a lone low surrogate in UTF-16"),
]


def check_messages(folder, host, emulator):
    failures = compare_windows1251(folder, host, emulator)
    for name, document, pattern in MESSAGES:
        path = os.path.join(folder, name)
        with open(path, "wb") as file:
            file.write(document)
        done = subprocess.run(emulator + [host, "check", path], capture_output=True, timeout=120)
        out = done.stdout.decode("utf-8", "replace")
        if done.returncode != 1 or not re.search(r"^record 1: not XML \(.*" + pattern, out):
            failures.append(f"check {name} exits {done.returncode} saying: {out!r}")
        else:
            print(f"ok   check {name} says where and why")
    return failures


def compare_windows1251(folder, host, emulator):
    """diff of two windows-1251 files whose names differ but are of one length: the change is
    found, not two alike rows of replacement characters."""
    paths = []
    for name, bread in (("expected.xml", "Хлеб"), ("actual.xml", "Соль")):
        paths.append(os.path.join(folder, name))
        with open(paths[-1], "wb") as file:
            file.write(f'<?xml version="1.0" encoding="windows-1251"?><CheckPackage><Positions>'
                       f'<FiscalString Name="{bread}"/></Positions></CheckPackage>'
                       .encode("cp1251"))
    done = subprocess.run(emulator + [host, "diff"] + paths, capture_output=True, timeout=120)
    out = done.stdout.decode("utf-8", "replace")
    if done.returncode != 1 or 'Name: "Хлеб" → "Соль"' not in out:
        return [f"diff of windows-1251 files exits {done.returncode} saying: {out!r}"]
    print("ok   diff of windows-1251 files finds the name changed")
    return []


if __name__ == "__main__":
    sys.exit(main())
