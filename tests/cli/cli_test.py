#!/usr/bin/env python3
"""Runs orvane-host's commands against a built library and checks each case's exit code
and output.

usage: cli_test.py GROUP HOST LIBRARY [EMULATOR ...]

Each case is (name, arguments, exit code, standard output, standard error[, environment]).
In arguments and environment values, {lib} is the library and {dir} a fresh folder holding
the fixtures below. An output is a list of regular expressions searched in it, or a string
it must equal, or a function that gives its problems; line ends are normalised to LF first.
"""
import os
import re
import subprocess
import sys
import tempfile

CRLF = b"\r\n"


def header(title):
    return b"-" * 15 + title.encode("cp1251") + b"-" * 17


UPPER_HALF = bytes(b for b in range(0x80, 0x100) if b != 0x98)

# A log as the component writes it, with what a reader must cope with: text before the first
# record, a 16-hyphen line that is not a header, a carriage return left in a document line,
# the byte Windows-1251 leaves undefined, every other upper-half byte, an empty document.
SAMPLE_LOG = CRLF.join([
    b"left over",
    header("Открытие смены"),
    header("Печать текста"),
    "Строка 1".encode("cp1251"),
    b"-" * 16 + b"x" + b"-" * 17,
    b"a\r",
    b"\x98",
    UPPER_HALF,
    header("Печать текста"),
    b"",
    b"",
])

SAMPLE_LOG_PRINTED = "\n".join([
    "text outside a record:",
    "  | left over",
    "record 1: ---------------Открытие смены-----------------",
    "record 2: ---------------Печать текста-----------------",
    "  | Строка 1",
    "  | ----------------x-----------------",
    "  | a\u240d",
    "  | \ufffd",
    "  | " + UPPER_HALF.decode("cp1251"),
    "record 3: ---------------Печать текста-----------------",
    "  |",
    "records: 3",
    "",
])

RECEIPT = '<?xml version="1.0"?><Receipt Cashier="Иванова А. А." Operation="sale">' \
    '<Item Name="Хлеб ржаной" Price="45.00"/><Payment Cash="300.00"/></Receipt>'
BROKEN_RECEIPT = '<Receipt><Item Name="Хлеб"></Receipt>'

# A receipt on one line, a broken one, a text document and a record without a document.
XML_LOG = CRLF.join([
    header("Фискализация чека"),
    RECEIPT.encode("cp1251"),
    header("Фискализация чека"),
    BROKEN_RECEIPT.encode("cp1251"),
    header("Печать текста"),
    "Итого".encode("cp1251"),
    header("Закрытие смены"),
    b"",
])

XML_LOG_PRINTED = "\n".join([
    "record 1: ---------------Фискализация чека-----------------",
    '  | <?xml version="1.0"?>',
    '  | <Receipt Cashier="Иванова А. А." Operation="sale">',
    '  |   <Item Name="Хлеб ржаной" Price="45.00"/>',
    '  |   <Payment Cash="300.00"/>',
    "  | </Receipt>",
    "record 2: ---------------Фискализация чека-----------------",
    "  ! not XML (</Receipt> closes <Item> at line 1, column 28), shown as written",
    "  | " + BROKEN_RECEIPT,
    "record 3: ---------------Печать текста-----------------",
    "  ! not XML (no root element at line 1, column 1), shown as written",
    "  | Итого",
    "record 4: ---------------Закрытие смены-----------------",
    "records: 4",
    "",
])

# What a careless application may hand the component: text before the first record with an
# escape sequence; a header that clears the screen and rings; a document with NUL, DEL, a
# window-title sequence, a lone LF and a lone CR each followed by a forged record line, and a
# forged line of its own; a receipt whose attribute values hold line feeds, one of them a
# CR LF that splits the document's lines.
FORGED = "record 9: ---------------Подделка-----------------"
HOSTILE_LOG = CRLF.join([
    b"\x1b[2Jleft over\x07",
    header("Печать\x1b[2J\x07текста"),
    b"NUL\x00 DEL\x7f title\x1b]0;owned\x07",
    ("Итого\n" + FORGED).encode("cp1251"),
    ("cr\r" + FORGED).encode("cp1251"),
    FORGED.encode("cp1251"),
    header("Фискализация чека"),
    ('<Receipt Cashier="x\n' + FORGED + '"><Item Name="y').encode("cp1251"),
    (FORGED + '"/></Receipt>').encode("cp1251"),
    b"",
])

# Every line of a listing is the tool's own: a header line, the note for text outside a record,
# or a document line behind the margin; none holds a control character but the tab.
SHOWN = r"[^\x00-\x08\x0a-\x1f\x7f-\x9f]*"


def listing(numbers, suffix=""):
    """The pattern of a whole listing with the records numbered so, and nothing else."""
    document = rf"(?:  \|(?: {SHOWN})?\n|  ! {SHOWN}\n)*"
    records = "".join(rf"record {n}{suffix}: {SHOWN}\n{document}" for n in numbers)
    return rf"^(?:text outside a record:\n{document})?{records}records: {len(numbers)}\n$"


HOSTILE_SHOWN = [
    r"^text outside a record:\n  \| ␛\[2Jleft over␇\n",
    r": ---------------Печать␛\[2J␇текста-----------------\n",
    r"\n  \| NUL␀ DEL␡ title␛\]0;owned␇\n  \| Итого␊record 9: -+Подделка-+\n"
    r"  \| cr␍record 9: -+Подделка-+\n  \| record 9: -+Подделка-+\n",
]

def package(payments, cashier=' CashierName="Иванова А. А."'):
    """A check package of one loaf of bread at 45, paid so."""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<CheckPackage>\n'
            f'<Parameters{cashier} OperationType="1" TaxationSystem="0"/>\n<Positions>\n'
            '<FiscalString Name="Хлеб ржаной" Quantity="1" PriceWithDiscount="45"'
            ' AmountWithDiscount="45" VATRate="10" PaymentMethod="4"/>\n</Positions>\n'
            f'<Payments {payments}/>\n</CheckPackage>')


def correction(package_text, data='Type="0" Date="2026-12-24T10:00:00"'):
    """The package as a correction receipt: CorrectionData of these attributes in Parameters."""
    return package_text.replace(' TaxationSystem="0"/>',
                                f' TaxationSystem="0"><CorrectionData {data}/></Parameters>', 1)


def receipt_log(*records):
    """A log of (title, document) records as the component writes them: each line feed of a
    document stored as CR LF."""
    return b"".join(header(title) + CRLF + (b"" if document is None else
                    document.replace("\n", "\r\n").encode("cp1251") + CRLF)
                    for title, document in records)


SALE = "Фискализация чека"
TEXT = '<Document><Positions><TextString Text="Спасибо!"/></Positions></Document>'
# A sound receipt, one paid "1 234,50" as a locale writes it, an underpaid one, among records
# of operations that carry no document.
RECEIPTS_LOG = receipt_log(("Открытие смены", None), (SALE, package('Cash="50"')),
                           (SALE, package('Cash="1 234,50"')),
                           (SALE, package('Cash="40"')), ("Печать текста", TEXT),
                           ("Закрытие смены", None))
SOUND_LOG = receipt_log((SALE, package('Cash="45"')), (SALE, package('ElectronicPayment="45"')),
                        ("Фискализация чека коррекции", correction(package('Cash="45"'))))
# A receipt whose cashier's name is longer than a register prints: a warning only.
WARNED_LOG = receipt_log((SALE, package('Cash="45"', ' CashierName="' + "Я" * 65 + '"')))
RECEIPTS_FOUND = ('record 3, Cash: "1 234,50" is not a number; write 1234.50 (digits and a dot)\n'
                  "record 4, Payments: 40.00 in all is short of the total 45.00 (by 5.00)\n")


def data_bytes(text):
    """The problems of data (JSON, HTML) as it must be on every system: LF line ends only."""
    return ["a carriage return in it"] if "\r" in text else [] if text else ["no output"]


def json_lines(text):
    """The problems of an output that should be one JSON object a line."""
    import json
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        try:
            if not isinstance(json.loads(line), dict):
                problems.append(f"line {number} is not an object")
        except ValueError as error:
            problems.append(f"line {number} is not JSON: {error}")
    return problems or ([] if text else ["no output"])


# One of each kind of document, one that is no XML, one with a line feed in a text and a
# record without a document: the JSON gives each the same keys.
JSON_LOG = receipt_log(
    (SALE, package('Cash="50"')),
    ("Фискализация чека коррекции", correction(package('Cash="45"'))),
    ("Печать текста", '<Document><Positions><TextString Text="a&#10;b"/><Barcode Type="QR"'
                      ' ValueBase64="MTIz"/></Positions></Document>'),
    (SALE, "Итого 45,00"), ("Закрытие смены", None))
# A receipt whose text value holds a line like a header: the log splits it in two, and the
# second part comes under the header of an operation that carries no document.
SPLIT_LOG = receipt_log(
    ("Открытие смены", None),
    (SALE, package('Cash="45"').replace(
        "</Positions>", '<TextString Text="Акция:\n' + "-" * 15 + "Скидка 10%" + "-" * 17
        + '\nдо пятницы"/>\n</Positions>')),
    ("Закрытие смены", None))
# Shoes a commissioner sells with their marking code and supplier, to a buyer of its own; and
# the same with the supplier's ИНН a digit off, the code's GTIN a digit off and the buyer's
# phone as a user types it: warnings only, the code shown decoded.
MARK = "MDEwNDY5MDI1NzUyODUyMzIxQUJDMTIzNDU2Nzg5MB05M2FiY2Q="
MARKED_AGENT_SALE = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<CheckPackage>\n<Parameters'
    ' CashierName="Иванова А. А." CashierINN="500100732259" OperationType="1" TaxationSystem="0"'
    ' CustomerEmail="buyer@example.ru"><CustomerDetail Info="ООО Ромашка" INN="7707083893"/>'
    '</Parameters>\n<Positions>\n<FiscalString Name="Туфли женские" Quantity="1"'
    ' PriceWithDiscount="4990" AmountWithDiscount="4990" VATRate="20" PaymentMethod="4"'
    f' CalculationSubject="33" CalculationAgent="5" MeasureOfQuantity="0" MarkingCode="{MARK}"'
    ' CountryOfOrigin="156"><AgentData AgentOperation="Комиссия"/><VendorData'
    ' VendorINN="7707083893" VendorName="ООО Обувь" VendorPhone="+74951234567"/></FiscalString>'
    '\n</Positions>\n<Payments ElectronicPayment="4990"/>\n</CheckPackage>')
MARKS_LOG = receipt_log(
    (SALE, MARKED_AGENT_SALE),
    (SALE, MARKED_AGENT_SALE.replace('VendorINN="7707083893"', 'VendorINN="7707083894"')
     .replace(MARK, MARK.replace("MzIx", "NDIx"))
     .replace('CustomerEmail="buyer@example.ru"', 'CustomerPhone="8 (916) 123-45-67"')))
MARKS_FOUND = (
    'record 2, CustomerPhone: "8 (916) 123-45-67" is neither a phone written + and digits nor an'
    " e-mail name@domain: the receipt cannot be delivered; write +79161234567 [warning]\n"
    'record 2, position 1, MarkingCode: decodes to "010469025752852421ABC1234567890\u241d93abcd",'
    ' GTIN 04690257528524, serial "ABC1234567890"; the GTIN\'s check digit is 3 for the 13 digits'
    " before it, not 4: the marking system knows no such goods [warning]\n"
    "record 2, position 1, VendorData.VendorINN: 7707083894: the check digit is 3 for the nine"
    " digits before it, not 4; one of the digits is wrong [warning]\n"
    "documents read: 2, receipts with an error: 0, error findings: 0, warning findings: 3,"
    " records without a document: 0\n")
CORRECTION = "Фискализация чека коррекции"
BREAD = 'Name="Хлеб ржаной" Quantity="1" PriceWithDiscount="45" AmountWithDiscount="45"'
# Faults a register refuses, each in a log of its own: check exits 1 naming the attribute.
REFUSED = [
    ("a position without PaymentMethod", SALE,
     package('Cash="45"').replace(' PaymentMethod="4"', ""), r", position 1, PaymentMethod: missing"),
    ("a position with an empty Name", SALE,
     package('Cash="45"').replace('Name="Хлеб ржаной"', 'Name=""'), r", position 1, Name: empty"),
    ("a correction without CorrectionData", CORRECTION, package('Cash="45"'),
     r", CorrectionData: missing"),
    ('a correction of Type="7"', CORRECTION,
     correction(package('Cash="45"'), 'Type="7" Date="2025-01-15T00:00:00"'),
     r', CorrectionData.Type: "7" is not 0'),
    ('a correction dated "15.01.2025"', CORRECTION,
     correction(package('Cash="45"'), 'Type="0" Date="15.01.2025"'),
     r", CorrectionData.Date: .*; write 2025-01-15T00:00:00"),
    ('TaxationSystem="ОСН"', SALE, package('Cash="45"').replace('TaxationSystem="0"',
                                                               'TaxationSystem="ОСН"'),
     r', TaxationSystem: "ОСН" is not 0 general'),
    ('TaxationSystem="9"', SALE, package('Cash="45"').replace('TaxationSystem="0"',
                                                             'TaxationSystem="9"'),
     r', TaxationSystem: "9" is not'),
    ("a CashierName of a no-break space", SALE, package('Cash="45"', ' CashierName="\u00a0"'),
     r", CashierName: empty"),
]
# What no register is known to refuse: check exits 0, with at most a warning.
PASSED = [
    ("a quantity of 7 decimals", package('Cash="45"').replace('Quantity="1"',
                                                             'Quantity="1.0000001"'),
     r"^record 1, position 1, Quantity: 1.0000001 has 7 decimals.*\[warning\]\n"),
    ("a negative DiscountAmount", package('Cash="45"').replace(
        'VATRate="10"', 'VATRate="10" DiscountAmount="-5"'),
     r"^record 1, position 1, DiscountAmount: -5 is negative.*\[warning\]\n"),
    ("a negative VATAmount", package('Cash="45"').replace(
        'VATRate="10"', 'VATRate="10" VATAmount="-4.09"'),
     r"^record 1, position 1, VATAmount: -4.09 is negative.*\[warning\]\n"),
    ("100.00 among 7 at 14.29", package('Cash="100"').replace(
        BREAD, 'Name="Йогурт" Quantity="7" PriceWithDiscount="14.29" AmountWithDiscount="100"'),
     r"^documents read: 1, receipts with an error: 0, error findings: 0, warning findings: 0"),
    ("&#000000065; in a name", package('Cash="45"').replace(
        'Name="Хлеб ржаной"', 'Name="&#000000065;"'), r"^documents read: 1, receipts with an error: 0, error findings: 0, warning findings: 0"),
]
JSON_KEYS = ["record", "operation", "kind", "receipt", "correction", "lines", "barcodes",
             "totals", "findings"]


def json_shapes(text):
    """The problems of receipts --json output: each line an object of the same keys, money
    and quantities as decimal strings, a text's line feed a real one."""
    import json
    problems = json_lines(text)
    if problems:
        return problems
    objects = [json.loads(line) for line in text.splitlines()]
    decimal = re.compile(r"-?\d+(\.\d+)?")
    for number, item in enumerate(objects, 1):
        if list(item) != JSON_KEYS:
            problems.append(f"line {number} has the keys {list(item)}")
        receipt, totals = item.get("receipt"), item.get("totals")
        money = [] if not receipt else [receipt["payments"]["cash"]] + [
            position[key] for position in receipt["positions"]
            for key in ("quantity", "price", "amount")]
        if totals:
            money += [totals["total"], totals["change"]] + [sum["sum"] for sum in totals["vat"]]
            if totals["change"] is not None and totals["total"] is None:
                problems.append(f"line {number}: a change without a total")
        problems += [f"line {number}: {value!r} is not a decimal string" for value in money
                     if not isinstance(value, str) or not decimal.fullmatch(value)]
    kinds = [item.get("kind") for item in objects]
    if kinds != ["receipt", "correction", "text", None]:
        problems.append(f"the kinds are {kinds}")
    if len(objects) > 2 and objects[2].get("lines") != ["a\nb"]:
        problems.append(f"the text's lines are {objects[2].get('lines')}")
    if objects and (objects[0].get("totals") or {}).get("total") != "45.00":
        problems.append("the first receipt's total is not \"45.00\"")
    return problems


BOM = "\ufeff".encode("utf-8")
# A faulty log saved anew as UTF-8, as an editor or a copy step does, with and without the
# byte-order mark; the log in Windows-1251 behind one.
SAVED_ANEW = {"receipts-utf8.log": RECEIPTS_LOG.decode("cp1251").encode("utf-8"),
              "receipts-utf8-bom.log": BOM + RECEIPTS_LOG.decode("cp1251").encode("utf-8"),
              "receipts-bom.log": BOM + RECEIPTS_LOG}
SAVED_ANEW_NOTES = {
    "receipts-utf8.log": r"is in UTF-8, which the component never writes: an editor or a copy"
                         r" step saved the log anew; it is read as UTF-8\n$",
    "receipts-utf8-bom.log": r"is in UTF-8 behind a byte-order mark, which the component never"
                             r" writes: an editor or a copy step saved the log anew; it is read"
                             r" as UTF-8\n$",
    "receipts-bom.log": r"starts with a UTF-8 byte-order mark, which the component never writes:"
                        r" an editor or a copy step saved the log anew; the mark is passed"
                        r" over\n$"}
# A sound receipt, then one the application is still writing: the log ends inside a line.
SOUND_SALE = receipt_log((SALE, package('Cash="45"')))
UNENDED_LOG = SOUND_SALE + SOUND_SALE[:SOUND_SALE.index(b"</CheckPackage>") + 7]
UNENDED_FOUND = ("record 2: the log ends inside this record: it is incomplete, and may still be"
                 " being written; its document is not checked (check the log again once the"
                 " application has finished writing it) [warning]\n")

def portable_executable(machine):
    """The headers of a PE library for a machine (0x14c x86, 0x8664 x86-64), and no more."""
    import struct
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, len(dos))
    return bytes(dos) + b"PE\0\0" + struct.pack("<H", machine) + bytes(512)


def machine_of(program):
    """The machine of a PE program."""
    import struct
    with open(program, "rb") as file:
        head = file.read(4096)
    return struct.unpack_from("<H", head, struct.unpack_from("<I", head, 0x3C)[0] + 4)[0]


# The Windows builds run under an emulator; a PE header of the other width is a library that
# their loader refuses as of the other width.
WINDOWS = len(sys.argv) > 4
OTHER_WIDTH = {0x8664: 0x14C, 0x14C: 0x8664}

# A folder deeper than Windows' old limit of 260 characters for a whole path.
DEEP = "/".join(["папка журналов кассы " + str(n) for n in range(12)])

FIXTURES = {
    DEEP + "/kkt.log": RECEIPTS_LOG,
    **SAVED_ANEW,
    # Lines like headers, but not one the component writes.
    "other-headers.log": receipt_log(("Фискализация", package('Cash="40"')), ("Other", None)),
    "unended.log": UNENDED_LOG,
    "hostile.log": HOSTILE_LOG,
    "sample.log": SAMPLE_LOG,
    "xml.log": XML_LOG,
    "empty.log": b"",
    "not-a-log.txt": b"hello\r\nworld\r\n",
    "not-a-library.dll": b"plain text, not a library\n",
    # A UTF-8 file with the byte-order mark some editors write.
    "text.txt": "\ufeffЧек №1\nИтого 45,00".encode("utf-8"),
    "receipts.log": RECEIPTS_LOG,
    "sound.log": SOUND_LOG,
    "warned.log": WARNED_LOG,
    "json.log": JSON_LOG,
    # Text a log cannot hold but a document on its own can: wide characters, an emoji and a
    # combining mark, aligned by the columns a terminal gives them.
    "wide.xml": package('Cash="45"').replace(
        ' PaymentMethod="4"/>', ' PaymentMethod="4"><VendorData VendorName="東京商事"/>'
        '</FiscalString><TextString Text="寿司🍣 Cafe\u0301"/>').encode("utf-8"),
    "split.log": SPLIT_LOG,
    **{f"refused-{n}.log": receipt_log((title, document))
       for n, (_, title, document, _) in enumerate(REFUSED)},
    **{f"passed-{n}.log": receipt_log((SALE, document)) for n, (_, document, _) in enumerate(PASSED)},
    "receipt.xml": ("\ufeff" + package('Cash="100"')).encode("utf-8"),
    "marks.log": MARKS_LOG,
}

# A run of ten sales and the same run as diff must take it: each number with trailing zeros
# and the attributes in another order; with one sale more in the middle; with another cashier.
def sale(number, written_otherwise=False, cashier="Иванова А. А."):
    if written_otherwise:
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<CheckPackage>\n'
                f'  <Parameters TaxationSystem="0" OperationType="1" CashierName="{cashier}"/>\n'
                '  <Positions>\n'
                f'    <FiscalString PaymentMethod="4" VATRate="10" AmountWithDiscount="{number}.00"\n'
                f'      PriceWithDiscount="{number}.00" Quantity="1.000" Name="Товар {number}"/>\n'
                f'  </Positions>\n  <Payments ElectronicPayment="0.00" Cash="{number}.00"/>\n'
                '</CheckPackage>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<CheckPackage>\n'
            f'<Parameters CashierName="{cashier}" OperationType="1" TaxationSystem="0"/>\n'
            f'<Positions>\n<FiscalString Name="Товар {number}" Quantity="1" PriceWithDiscount="{number}"'
            f' AmountWithDiscount="{number}" VATRate="10" PaymentMethod="4"/>\n</Positions>\n'
            f'<Payments Cash="{number}"/>\n</CheckPackage>')


def run_log(numbers, **options):
    return receipt_log(("Открытие смены", None), *((SALE, sale(n, **options)) for n in numbers))


TEN = list(range(1, 11))
RUN_FIXTURES = {
    "run.log": run_log(TEN),
    "run-written-otherwise.log": run_log(TEN, written_otherwise=True),
    "run-one-more.log": run_log(TEN[:5] + [1250] + TEN[5:]),
    "run-other-cashier.log": run_log(TEN, cashier="Петрова Б. Б."),
    "run-utf8.log": BOM + run_log(TEN).decode("cp1251").encode("utf-8"),
    "expected-documents/0001.xml": sale(1).encode("utf-8"),
    "expected-documents/0002.xml": sale(2).encode("utf-8"),
    "expected-documents/notes.txt": b"not a document",
    "actual-documents/0001.xml": ("\ufeff" + sale(1, written_otherwise=True)).encode("utf-8"),
    "actual-documents/0002.xml": sale(2).replace('Cash="2"', 'Cash="5"').encode("utf-8"),
}
SAME_TEN = "receipts compared: 10, changed: 0, added: 0, removed: 0\n"
DIFF_KEYS = ["change", "receipt", "expected_receipt", "actual_receipt", "kind", "expected",
             "actual", "where", "attribute", "from", "to", "summary"]
SUMMARY_TEN = {"summary": {"compared": 10, "changed": 10, "added": 0, "removed": 0,
                           "in_order": []}}


def cashier_json(text):
    """The problems of diff --json of the run against its copy with another cashier: an
    object for each receipt, of the same keys, the values the text values themselves, then
    the summary."""
    import json
    problems = json_lines(text)
    if problems:
        return problems
    objects = [json.loads(line) for line in text.splitlines()]
    if objects and objects[-1] != SUMMARY_TEN:
        problems.append(f"the summary is {objects[-1]}")
    objects = objects[:-1]
    if len(objects) != 10:
        problems.append(f"{len(objects)} objects, not 10")
    problems += [f"object {n} has the keys {list(o)}" for n, o in enumerate(objects, 1)
                 if list(o) != DIFF_KEYS]
    first = {"change": "changed", "receipt": 1, "expected_receipt": 1, "actual_receipt": 1,
             "kind": "receipt", "expected": "record 2",
             "actual": "record 2", "where": "Parameters", "attribute": "CashierName",
             "from": "Иванова А. А.", "to": "Петрова Б. Б.", "summary": None}
    if objects and objects[0] != first:
        problems.append(f"the first object is {objects[0]}")
    return problems

COMMAND_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "host",
                               "commands")
OPTION = r"--[a-z][a-z-]*"


def options_parsed():
    """Every option the commands' sources compare a word with: {option: source file}."""
    found = {}
    for name in sorted(os.listdir(COMMAND_SOURCES)):
        if name.endswith(".cpp"):
            with open(os.path.join(COMMAND_SOURCES, name), encoding="utf-8") as source:
                options = re.findall(f'"({OPTION})"', source.read())
                found.update({option: name for option in options})
    return found


def option_lines(text):
    """The options that start a line of a help, as its list of options has them."""
    return set(re.findall(rf"^ +({OPTION})", text, re.M))


def own_options_listed(text):
    """The problems of one command's help: an option of its synopsis without its own line."""
    synopsis = text.split("\n", 1)[0]
    return [f"{option} of the synopsis has no line of its own"
            for option in sorted(set(re.findall(OPTION, synopsis)) - option_lines(text))]


def every_option_listed(text):
    """The problems of the general help: an option some command parses that it does not list
    (--help and --version, the program's own, in its head), a command without its section,
    its exit status or its example."""
    head = text.split("\ncommands:\n", 1)[0]
    problems = [f"{option} (parsed in {source}) is not listed"
                for option, source in sorted(options_parsed().items())
                if option not in option_lines(text) and option not in head]
    sections = re.split(r"^  (?=[a-z])", text, flags=re.M)[1:]
    named = {section.split()[0]: section for section in sections}
    for command in ("info", "call", "demo", "log", "receipts", "check", "diff"):
        section = named.get(command, "")
        problems += [f"{command}: no {what}" for what, pattern in
                     (("section", r"."), ("exit status", r"exit status: 0 .*; 1 .*; 2 "),
                      ("example", rf"example: orvane-host {command} "))
                     if not re.search(pattern, section, re.S)]
        problems += [f"{command}: {problem}" for problem in own_options_listed(section)]
    return problems


NONE7 = ["empty"] * 7

# The demo's receipt as a return by card, appended to the demo's log.
DEMO_RETURN = receipt_log((SALE, package('ElectronicPayment="45"').replace(
    'OperationType="1"', 'OperationType="2"')))
COVERAGE_KEYS = ["file", "records", "dimensions", "neverReached", "requirements"]


def coverage_json(text):
    """The problems of coverage --json of the demo's log: one object of the fixed keys, every
    value of each dimension with a count, the demo's receipt counted exactly."""
    import json
    problems = json_lines(text)
    if problems:
        return problems
    if len(text.splitlines()) != 1:
        return ["not one object"]
    item = json.loads(text)
    if list(item) != COVERAGE_KEYS:
        return [f"the keys are {list(item)}"]
    counts = {(d["name"], v["value"]): v["count"] for d in item["dimensions"] for v in d["values"]}
    expected = {("OperationType", "1"): 1, ("OperationType", "2"): 0, ("OperationType", "4"): 0,
                ("Payments", "Cash"): 1, ("Payments", "ElectronicPayment"): 1,
                ("VATRate", "10"): 2, ("VATRate", "22"): 0, ("Document", "text"): 1,
                ("Operation", "PrintCheckDepositExcavation"): 1, ("Receipt", "change"): 1}
    problems += [f"{key} counts {counts.get(key)}, not {count}" for key, count in expected.items()
                 if counts.get(key) != count]
    if {"dimension": "OperationType", "value": "2"} not in item["neverReached"]:
        problems.append("ВОЗВРАТ ПРИХОДА is not among the values never reached")
    if item["requirements"] != [{"dimension": "OperationType", "value": "2", "count": 0,
                                 "met": False}]:
        problems.append(f"the requirements are {item['requirements']}")
    return problems


# A log larger than the memory the large group's cases may use, and a record that cannot be
# held in it; made only for that group.
MEMORY_LIMIT_MIB = 24
LARGE_LOG_RECORDS = 1 << 18
LARGE_RECORD = header("Печать текста") + CRLF + "Строка чека".encode("cp1251") * 16 + CRLF


# One text document of 19 MB on one line, its lines inside elements nested as deep as that
# allows: what check and receipts may hold for it is a small multiple of it.
NESTED_DEPTH = 19_000_000 // len("<i></i>")
NESTED_MEMORY_LIMIT_MIB = 200
NESTED_RECORD = (header("Печать текста") + CRLF + b"<Document><Positions>"
                 + '<TextString Text="Спасибо!"/>'.encode("cp1251") + b"</Positions>"
                 + b"<i>" * NESTED_DEPTH + b"</i>" * NESTED_DEPTH + b"</Document>" + CRLF)

# A receipt, one over the record limit (a line of 33 MiB in it), and an underpaid receipt.
OVERSIZED_FROM = len(receipt_log((SALE, package('Cash="45"'))))


def large_fixtures():
    return {
        "large.log": LARGE_RECORD * LARGE_LOG_RECORDS,
        # The same log with its first document changed: diff keeps a fingerprint of each.
        "large-changed.log": LARGE_RECORD.replace("Строка".encode("cp1251"), b"X", 1)
        + LARGE_RECORD * (LARGE_LOG_RECORDS - 1),
        "huge-record.log": LARGE_RECORD + header("Печать текста") + CRLF + b"x" * (20 << 20) + CRLF,
        "nested.log": NESTED_RECORD,
        "oversized.log": receipt_log((SALE, package('Cash="45"'))) + header(SALE) + CRLF
        + b"<" * (33 << 20) + CRLF + receipt_log((SALE, package('Cash="40"'))),
    }


CASES = {
    "info": [
        ("describes the component", ["info", "{lib}"], 0,
         [r"class names: COrvane\n", r"info: 2000\n", r"extension: RivuvuvidIRI\n",
          r"properties: 4\n",
          r"1 Logging / Логирование: readable yes, writable yes, value bool false\n",
          r"3 LoggingFile / ФайлЛога: readable yes, writable yes, value \"\"\n",
          r"1 Disconnect / Отключить: parameters 1, defaults none, result no\n",
          r"7 TestDevice / ТестУстройства: parameters 2, defaults 0=\"\", 1=\"\", result yes\n",
          r"20 CorrectionCheckFiscalization / СформироватьЧекКоррекции: parameters 6",
          r"methods: 21\n"], []),
    ],
    "call": [
        ("function slot and its result", ["call", "{lib}", "GetVersion"], 0,
         [r"^CallAsFunc: true\nresult: vt 22 \"0.9a\"\n$"], []),
        ("Russian name, missing arguments take the defaults", ["call", "{lib}", "ТестУстройства"], 0,
         [r"^CallAsFunc: true\nresult: vt 11 bool true\n"
          r"param 0: vt 22 \"\"\nparam 1: vt 22 \"\"\n$"], []),
        ("procedure slot writes every parameter", ["call", "{lib}", "GetDescription"] + NONE7, 0,
         [r"^CallAsProc: true\nparam 0: vt 22 \"Эмулятор ККТ с передачей данных.\"\n",
          r"param 3: vt 2 i2 2004\nparam 4: vt 11 bool true\n", r"param 6: vt 22 \"\"\n$"], []),
        ("an unsigned byte output", ["call", "{lib}", "GetLineWidth", "s:x", "empty"], 0,
         [r"param 1: vt 14 ui1 55\n"], []),
        ("a string from a UTF-8 file", ["call", "{lib}", "PrintTextDocument", "s:x", "f:{dir}/text.txt"], 0,
         [r"param 1: vt 22 \"Чек №1\nИтого 45,00\"\n"], []),
        ("boolean and integer arguments", ["call", "{lib}", "SetParameters", "s:Logging", "i:-32768"], 0,
         [r"result: vt 11 bool true\nparam 0: vt 22 \"Logging\"\nparam 1: vt 2 i2 -32768\n"], []),
        ("properties set in both languages steer the call",
         ["call", "{lib}", "--set", "Logging=b:true", "--set", "ФайлЛога=s:{dir}/set.log",
          "OpenShift", "s:x", "empty", "empty", "empty", "empty"], 0,
         [r"param 3: vt 14 ui1 1\nparam 4: vt 14 ui1 1\n"], []),
        ("the log the call above wrote", ["log", "{dir}/set.log"], 0,
         [r"^record 1: -{15}Открытие смены-{17}\nrecords: 1\n$"], []),
        ("a slot that answers false", ["call", "{lib}", "GetError"], 1,
         [r"^CallAsProc: false\n$"], [r"^orvane-host: GetError: the slot answered false\n$"]),
        ("a property that refuses the value", ["call", "{lib}", "--set", "LoggingFile=b:true", "GetVersion"], 1,
         [], [r"SetPropVal refused the value of LoggingFile"]),
    ],
    "demo": [
        ("a cashier's session and its log", ["demo", "{lib}", "{dir}/demo"], 0,
         [r"Connect s:demo -> CallAsFunc true; result bool true\n",
          r"GetVersion -> CallAsFunc true; result \"0.9a\"\n",
          r"GetDescription( empty){7} -> CallAsProc true; 0: \"Эмулятор ККТ с передачей данных.\";"
          r" 1: \"Драйвер эмулятора ККТ.\"; 2: \"ККТ\"; 3: i2 2004; 4: bool true; 5: bool true; 6: \"\"\n",
          r"SetParameters s:OutputToConsole b:false -> CallAsFunc true",
          r"OpenShift s:demo( empty){4} -> CallAsFunc true; result bool true; 3: ui1 1; 4: ui1 1\n",
          r"CheckFiscalization .* -> CallAsFunc true; result bool true; 3: ui1 1; 4: ui1 1; 5: bool true\n",
          r"Disconnect s:demo -> CallAsProc true\n",
          r"record 1: -{15}Открытие смены-{17}\nrecord 2: -{15}Фискализация чека-{17}\n"
          r"  \| <\?xml version=\"1.0\" encoding=\"UTF-8\"\?>\n  \| <CheckPackage>\n"
          r"  \| <Parameters CashierName=\"Иванова А. А.\" OperationType=\"1\""
          r" TaxationSystem=\"0\"/>\n",
          r"record 3: -{15}Печать текста-{17}\n(  \| .*\n)*"
          r"  \| <TextString Text=\"Спасибо за покупку!\"/>\n"
          r"  \| <TextString Text=\"Ждём вас снова.\"/>\n"
          r"  \| </Positions>\n  \| </Document>\n"
          r"record 4: -{15}Выполненна операция выемки\(внесения\)-{17}\n"
          r"record 5: -{15}Закрытие смены-{17}\nrecords: 5\n$"], []),
        ("a second session shows only its own records", ["demo", "{lib}", "{dir}/demo"], 0,
         [r"\nrecords: 5\n$"], []),
        ("the log holds both sessions", ["log", "{dir}/demo/demo.log"], 0, [r"\nrecords: 10\n$"], []),
        # Linux takes the temporary folder from TMPDIR; Wine has one in its own prefix.
        ("without a folder, a new one in the temporary folder", ["demo", "{lib}"], 0,
         [r"\nlog .*orvane-demo-[0-9a-f]{8}.demo\.log:\n", r"\nrecords: 5\n$"], [],
         {"TMPDIR": "{dir}"}),
        ("a log folder that cannot be made", ["demo", "{lib}", "{dir}/text.txt"], 1,
         [], [r"^orvane-host: cannot make the log folder .*text.txt: .+\n$"]),
    ],
    "log": [
        ("records decoded from Windows-1251", ["log", "{dir}/sample.log"], 0, SAMPLE_LOG_PRINTED, []),
        ("an empty log", ["log", "{dir}/empty.log"], 0, [r"^records: 0\n$"], []),
        ("XML documents laid out, others as written with a note", ["log", "--xml", "{dir}/xml.log"],
         0, XML_LOG_PRINTED, []),
        # 40 columns leave 36 behind the margin; continuation lines are indented by 4 more.
        ("XML wrapped at the width COLUMNS gives", ["log", "{dir}/xml.log", "--xml"], 0,
         [r"  \| <Receipt Cashier=\"Иванова А. А.\"\n  \|     Operation=\"sale\">\n"
          r"  \|   <Item Name=\"Хлеб ржаной\"\n  \|       Price=\"45.00\"/>\n"], [],
         {"COLUMNS": "40"}),
        ("without --xml a receipt stays on its line", ["log", "{dir}/xml.log"], 0,
         [r"\n  \| <\?xml version=\"1.0\"\?><Receipt .*</Receipt>\n"], []),
        ("--last 2: the last records, numbered back from the end",
         ["log", "--last", "2", "{dir}/sample.log"], 0,
         "\n".join(["record 2 from the end: ---------------Печать текста-----------------"]
                      + SAMPLE_LOG_PRINTED.split("\n")[4:9]
                      + ["record 1 from the end: ---------------Печать текста-----------------",
                         "  |", "records: 2", ""]), []),
        ("--last more than there are: the whole log", ["log", "--last", "9", "{dir}/sample.log"], 0,
         [r"^text outside a record:\n  \| left over\nrecord 3 from the end: ",
          r"\nrecords: 3\n$"], []),
        ("--last 0: no record", ["log", "--last", "0", "{dir}/sample.log"], 0, "records: 0\n", []),
    ] + [
        (f"a hostile log through {' '.join(['log'] + view)}: no control, no line without margin",
         ["log"] + view + ["{dir}/hostile.log"], 0, [listing(numbers, suffix)] + shown, [])
        for view, numbers, suffix, shown in [
            ([], [1, 2], "", HOSTILE_SHOWN + [
                r'\n  \| <Receipt Cashier="x␊record 9: -+Подделка-+"><Item Name="y\n']),
            (["--xml"], [1, 2], "", HOSTILE_SHOWN + [
                r'\n  \| <Receipt Cashier="x␊record 9: -+Подделка-+">\n'
                r'  \|   <Item Name="y␊record 9: -+Подделка-+"/>\n  \| </Receipt>\n']),
            (["--last", "5"], [2, 1], " from the end", HOSTILE_SHOWN),
            (["--last", "1", "--xml"], [1], " from the end",
             [r'^record 1 from the end: -+Фискализация чека-+\n']),
        ]
    ],
    # Under a limit on the address space that reading the whole log would exceed.
    # A FIFO with no reader in the log's place: every traced call finds it cannot be opened
    # and goes on, and the session ends saying why it has no records to show.
    "fifo": [
        ("a session into a FIFO", ["demo", "{lib}", "{dir}/fifo-demo"], 1,
         [r"CloseShift s:demo( empty){4} -> CallAsFunc true", r"Disconnect s:demo -> CallAsProc true\n$"],
         [r"^orvane-host: cannot read back .*demo\.log: it is not a plain file \(a FIFO or a device\)\n$"]),
        ("diff refuses a FIFO, which it could not read again",
         ["diff", "{dir}/sample.log", "{dir}/fifo-demo/demo.log"], 2, "",
         [r"^orvane-host: ACTUAL: cannot read .*demo\.log: it is not a plain file, and the"
          r" comparison reads again the documents that differ\n$"]),
    ],
    "large": [
        ("a log larger than the memory it may use is read through", ["log", "{dir}/large.log"], 0,
         [r"^record 1: ",
          rf"\nrecord {LARGE_LOG_RECORDS}: -+Печать текста-+\n  \| (Строка чека){{16}}\n"
          rf"records: {LARGE_LOG_RECORDS}\n$"], [], {}, {"limit": MEMORY_LIMIT_MIB}),
        ("diff of it with a copy whose first document differs", ["diff", "{dir}/large.log",
                                                                "{dir}/large-changed.log"], 1,
         [r'^document 1 \(record 1 on both sides\), text at line 1, column 1: '
          r'"(Строка чека){3}Строка …"'
          r' → "X чека(Строка чека){3}С…"\n'
          rf"receipts compared: {LARGE_LOG_RECORDS}, changed: 1, added: 0, removed: 0\n$"], [],
         {}, {"limit": MEMORY_LIMIT_MIB}),
        ("--last 1 of it", ["log", "--last", "1", "{dir}/large.log"], 0,
         [r"^record 1 from the end: -+Печать текста-+\n  \| (Строка чека){16}\n"
          r"records: 1\n$"], [], {},
         {"limit": MEMORY_LIMIT_MIB}),
        ("/dev/zero is refused, not held", ["log", "/dev/zero"], 1, "",
         [r"^orvane-host: cannot read /dev/zero: the text before the first record \(from byte 0\)"
          r" is too large to hold(: the memory ran out| \(more than 33554432 bytes of the log,"
          r" 32 MiB\))\n$"], {},
         {"limit": MEMORY_LIMIT_MIB}),
        ("/dev/zero without a limit: refused at the largest record", ["log", "/dev/zero"], 1, "",
         [r"^orvane-host: cannot read /dev/zero: the text before the first record \(from byte 0\)"
          r" is too large to hold \(more than 33554432 bytes of the log, 32 MiB\)\n$"]),
        ("a record the memory cannot hold is refused by its number",
         ["log", "{dir}/huge-record.log"], 1, [r"^record 1: "],
         [rf"^orvane-host: cannot read .*huge-record.log: "
          rf"record 2 \(from byte {len(LARGE_RECORD)}\)"
          r" is too large to hold: the memory ran out\n$"], {}, {"limit": MEMORY_LIMIT_MIB}),
        ("check: a record over the limit is its error, the next is still checked",
         ["check", "{dir}/oversized.log"], 1,
         "record 2: too large to hold (more than 33554432 bytes of the log, 32 MiB), from byte "
         f"{OVERSIZED_FROM}: its document is not checked; the "
         "component's documents are far smaller, so look for what wrote this much into the log "
         "(a file appended to it, or a document run on past its end)\n"
         "record 3, Payments: 40.00 in all is short of the total 45.00 (by 5.00)\n"
         "documents read: 3, receipts with an error: 2, error findings: 2, warning findings: 0, records without a document: 0\n", [], {},
         {"limit": 160}),
        # Each of its records is a text that is no XML: one finding a record, in flat memory.
        ("check streams it too", ["check", "{dir}/large.log"], 1, "", [], {},
         {"limit": MEMORY_LIMIT_MIB, "stdout": os.devnull}),
        ("coverage counts it in flat memory", ["coverage", "{dir}/large.log"], 0,
         [rf"^coverage of .*large.log: {LARGE_LOG_RECORDS} records\n",
          rf"\n  unread +.* {LARGE_LOG_RECORDS}\n",  # its texts are no XML
          rf"\n  PrintTextDocument +Печать текста +{LARGE_LOG_RECORDS}\n"], [], {},
         {"limit": MEMORY_LIMIT_MIB}),
        ("coverage: a record over the limit is unread, the next is still counted",
         ["coverage", "{dir}/oversized.log"], 0,
         [r"\n  receipt +КАССОВЫЙ ЧЕК +2\n", r"\n  unread +.* 1\n", r"\n  Cash +НАЛИЧНЫМИ +2\n"],
         [], {}, {"limit": 160}),
        # The XML reader keeps the open elements' names, not every piece it has read.
        ("check of a document of 19 MB nested millions deep, in a few times its size",
         ["check", "{dir}/nested.log"], 0,
         "documents read: 1, receipts with an error: 0, error findings: 0, warning findings: 0, records without a document: 0\n", "", {},
         {"limit": NESTED_MEMORY_LIMIT_MIB}),
        ("receipts of it", ["receipts", "{dir}/nested.log"], 0,
         [r"^record 1: PrintTextDocument\n  \| Спасибо!\n",
          r"\ndocuments read: 1, receipts with an error: 0, error findings: 0, warning findings: 0, records without a document: 0\n$"], "",
         {}, {"limit": NESTED_MEMORY_LIMIT_MIB}),
        ("log --xml of it, laid out straight to the output",
         ["log", "--xml", "{dir}/nested.log"], 0, "", "", {},
         {"limit": NESTED_MEMORY_LIMIT_MIB, "stdout": os.devnull}),
    ],
    "receipts": [
        ("check names exactly the two faults and exits 1", ["check", "{dir}/receipts.log"], 1,
         RECEIPTS_FOUND
         + "documents read: 4, receipts with an error: 2, error findings: 2, warning findings: 0, records without a document: 2\n",
         []),
    ] + [
        (f"check of {name}: the log read as the component wrote it, said once",
         ["check", "{dir}/" + name], 1,
         RECEIPTS_FOUND
         + "documents read: 4, receipts with an error: 2, error findings: 2, warning findings: 0, records without a document: 2\n",
         [r"^orvane-host: \S.*" + re.escape(name) + " " + note])
        for name, note in SAVED_ANEW_NOTES.items()
    ] + [
        ("check --junit of a UTF-8 copy", ["check", "--junit", "{dir}/utf8.xml",
                                           "{dir}/receipts-utf8.log"], 1, [r"record 4, Payments"],
         [r"^orvane-host: \S.*receipts-utf8.log is in UTF-8"]),
        # Read from its last record, where no byte-order mark is.
        ("log of a UTF-8 copy", ["log", "--last", "1", "{dir}/receipts-utf8-bom.log"], 0,
         "record 1 from the end: ---------------Закрытие смены-----------------\nrecords: 1\n",
         [r"receipts-utf8-bom.log is in UTF-8, "]),
        ("check of a file with no record of the component's exits 2",
         ["check", "{dir}/other-headers.log"], 2, [r"^record 1: 8 lines under the header of"],
         [r"other-headers.log holds no log records\n$"]),
        ("check of a log that ends inside a record: a warning, not a fault",
         ["check", "{dir}/unended.log"], 0,
         UNENDED_FOUND
         + "documents read: 2, receipts with an error: 0, error findings: 0, warning findings: 1, records without a document: 0\n",
         ""),
        ("log of it says so above the record", ["log", "--xml", "{dir}/unended.log"], 0,
         [r"\nrecord 2: -+Фискализация чека-+\n  ! the log ends inside this record: it is"
          r" incomplete, and may still be being written\n  \| <\?xml version="], ""),
        ("check of sound receipts exits 0", ["check", "{dir}/sound.log"], 0,
         "documents read: 3, receipts with an error: 0, error findings: 0, warning findings: 0, records without a document: 0\n", []),
        ("a warning alone passes", ["check", "{dir}/warned.log"], 0,
         [r"^record 1, CashierName: 65 characters; a register prints at most 64 \[warning\]\n"
          r"documents read: 1, receipts with an error: 0, error findings: 0, warning findings: 1,"], []),
        ("--strict counts warnings as errors", ["check", "--strict", "{dir}/warned.log"], 1,
         [r"\[warning\]\ndocuments read: 1, receipts with an error: 0, error findings: 0, warning findings: 1,"], []),
        ("check of a marked agent's sale: what the tax service and the marking system flag"
         " later, as warnings", ["check", "{dir}/marks.log"], 0, MARKS_FOUND, []),
        ("--json names each rule for scripts", ["receipts", "--json", "{dir}/marks.log"], 0,
         [r'"mark":\{"code":"010469025752852321ABC1234567890\\u001d93abcd",'
          r'"gtin":"04690257528523","serial":"ABC1234567890"\}',
          r'"rule":"customer-contact".*"rule":"marking-gtin".*"rule":"inn-check-digits"'], []),
        ("the slip of a marked agent's sale", ["receipts", "--width", "32", "{dir}/marks.log"], 0,
         [r"\n  \| КОД МАРКИРОВКИ\n  \| 010469025752852321ABC1234567890\u241d\n  \| 93abcd\n"
          r"  \| GTIN {14}04690257528523\n  \| СЕРИЙНЫЙ НОМЕР {5}ABC1234567890\n",
          r"\n  \| ПРИЗНАК АГЕНТА {7}КОМИССИОНЕР\n  \| ОПЕРАЦИЯ АГЕНТА {9}Комиссия\n"
          r"  \| ИНН ПОСТАВЩИКА {8}7707083893\n"], []),
        ("a record that is no XML is its error, the others are still checked",
         ["check", "{dir}/xml.log"], 1,
         [r"^record 1: the root is <Receipt>; a register expects <CheckPackage>\n"
          r"record 2: not XML \(</Receipt> closes <Item> at line 1, column 28\)\n"
          r"record 3: not XML \(no root element at line 1, column 1\)\n"
          r"documents read: 3, receipts with an error: 3, error findings: 3, warning findings: 0, records without a document: 1\n$"], []),
        ("a line like a header in a text value: its lines are a finding, never counted silently",
         ["check", "{dir}/split.log"], 1,
         "record 2: not XML (the document ends inside a value at line 6, column 25)\n"
         'record 3: 4 lines under the header of "Скидка 10%", an operation that carries no '
         "document: most likely the rest of record 2's document, split where a text value holds"
         " a line like a header; keep such lines (15 hyphens, a title, 17 hyphens) out of the "
         "document's values [warning]\n"
         "documents read: 1, receipts with an error: 1, error findings: 1, warning findings: 1, records without a document: 3\n", []),
    ] + [
        (f"check exits 1 on {what}", ["check", f"{{dir}}/refused-{n}.log"], 1,
         [r"^record 1" + names + r"[^\n]*\ndocuments read: 1, receipts with an error: 1, error findings: [1-9]"], [])
        for n, (what, _, _, names) in enumerate(REFUSED)
    ] + [
        (f"check exits 0 on {what}", ["check", f"{{dir}}/passed-{n}.log"], 0,
         [shown, r"(^|\n)documents read: 1, receipts with an error: 0, error findings: 0, warning findings: [01],"], [])
        for n, (what, _, shown) in enumerate(PASSED)
    ] + [
        ("a document saved on its own", ["check", "{dir}/receipt.xml"], 0,
         "documents read: 1, receipts with an error: 0, error findings: 0, warning findings: 0, records without a document: 0\n", []),
        ("receipts shows each slip and its findings", ["receipts", "{dir}/receipts.log"], 0,
         [r"^record 2: CheckFiscalization\n  \|  +КАССОВЫЙ ЧЕК\n  \|  +ПРИХОД\n"
          r"  \| КАССИР Иванова А. А.\n  \| СНО {49}ОСН\n  \| -{55}\n  \| Хлеб ржаной\n"
          r"  \| 1 × 45.00 {40}=45.00\n  \| ПОЛНЫЙ РАСЧЕТ\n  \| НДС 10%\n  \| -{55}\n"
          r"  \| ИТОГ {45}=45.00\n"
          r"  \| НАЛИЧНЫМИ {40}=50.00\n  \| СДАЧА {45}=5.00\n  \| СУММА НДС 10% {37}=4.09\n"
          r"record 3: CheckFiscalization\n",
          r"  \| НАЛИЧНЫМИ {37}=1 234,50\n  \| СУММА НДС 10% {37}=4.09\n"
          + re.escape(RECEIPTS_FOUND.split("\n")[0]) + "\n",
          r"record 5: PrintTextDocument\n  \| Спасибо!\n"
          r"documents read: 4, receipts with an error: 2, error findings: 2, warning findings: 0, records without a document: 2\n$"], []),
        ("receipts at a width", ["receipts", "--width", "32", "{dir}/receipt.xml"], 0,
         [r"^record 1: a document on its own\n  \|  {10}КАССОВЫЙ ЧЕК\n",
          r"\n  \| ИТОГ {22}=45.00\n  \| НАЛИЧНЫМИ {16}=100.00\n  \| СДАЧА {21}=55.00\n"], []),
        ("receipts aligns wide characters by their columns",
         ["receipts", "--width", "32", "{dir}/wide.xml"], 0,
         [r"\n  \| ПОСТАВЩИК {15}東京商事\n  \| 寿司🍣 Cafe\u0301\n"], []),
        ("--json gives one JSON object a line", ["receipts", "--json", "{dir}/receipts.log"], 0,
         json_lines, []),
        ("--json holds the receipt and its findings",
         ["receipts", "--json", "{dir}/receipts.log"], 0,
         [r'^\{"record":2,"operation":"CheckFiscalization","kind":"receipt",'
          r'"receipt":\{"cashier":"Иванова А. А.","cashierInn":null,'
          r'"operationType":"1",',
          r'"positions":\[\{"name":"Хлеб ржаной","quantity":"1","measureOfQuantity":null,'
          r'"price":"45.00","amount":"45.00",',
          r'"totals":\{"total":"45.00","change":"5.00",',
          r'\n\{"record":4,.*"findings":\[\{"severity":"error","rule":"paid-in-full",'
          r'"position":null,'
          r'"attribute":"Payments","line":"record 4, Payments: 40.00 in all is short'], []),
        ("--json gives every document the same keys, money as strings",
         ["receipts", "--json", "{dir}/json.log"], 0, json_shapes, []),
        ("the demo's receipt as its slip", ["demo", "{lib}", "{dir}/receipts-demo"], 0, [], []),
        ("receipts of the demo's log", ["receipts", "{dir}/receipts-demo/demo.log"], 0,
         [r"\n  \| 2 × 89.90 {39}=179.80\n",
          r"\n  \| ИТОГ {44}=224.80\n  \| НАЛИЧНЫМИ {39}=200.00\n  \| БЕЗНАЛИЧНЫМИ {37}=50.00\n"
          r"  \| СДАЧА {44}=25.20\n",
          r"\nrecord 3: PrintTextDocument\n  \| Спасибо за покупку!\n  \| Ждём вас снова.\n",
          r"\ndocuments read: 2, receipts with an error: 0, error findings: 0, warning findings: 0, records without a document: 3\n$"], []),
        ("check of the demo's log", ["check", "{dir}/receipts-demo/demo.log"], 0,
         [r"^documents read: 2, receipts with an error: 0, error findings: 0, warning findings: 0"], []),
        ("check of a file that cannot be read exits 2", ["check", "{dir}/missing.log"], 2, "",
         [r"^orvane-host: cannot read .*missing.log: .+\n$"]),
        ("check of a folder exits 2", ["check", "{dir}"], 2, "", [r"it is a folder\n$"]),
        ("check of a file that is no log exits 2", ["check", "{dir}/not-a-log.txt"], 2, "",
         [r"not-a-log.txt holds no log records\n$"]),
        ("check of an empty log: no receipt, no error, and a word that none was read",
         ["check", "{dir}/empty.log"], 0,
         "documents read: 0, receipts with an error: 0, error findings: 0, warning findings: 0, "
         "records without a document: 0\n", [r"^orvane-host: no documents in .*empty.log\n$"]),
        ("check with an unknown option exits 2", ["check", "--fast", "{dir}/sound.log"], 2, "",
         [r"^orvane-host: unknown option --fast for check"]),
        ("check without a file exits 2", ["check", "--strict"], 2, "",
         [r"^orvane-host: no file given"]),
        ("receipts with a width too small", ["receipts", "--width", "5", "{dir}/sound.log"], 2, "",
         [r"^orvane-host: --width takes a number of characters from 20 to 1000"]),
        ("--follow of a document on its own", ["receipts", "--follow", "{dir}/receipt.xml"], 2, "",
         [r"^orvane-host: --follow follows a log, not a document saved on its own"]),
        ("--follow of a folder fails at once", ["receipts", "--follow", "{dir}"], 1, "",
         [r"^orvane-host: cannot read .*: it is a folder\n$"]),
    ],
    "coverage": [
        ("the demo's session", ["demo", "{lib}", "{dir}/coverage-demo"], 0, [], []),
        ("the demo's log counted value by value",
         ["coverage", "{dir}/coverage-demo/demo.log"], 0,
         [r"^coverage of .*[/\\]coverage-demo[/\\]demo.log: 5 records\n",
          r"\nDocument \(documents\)\n  receipt +КАССОВЫЙ ЧЕК +1\n"
          r"  correction +КАССОВЫЙ ЧЕК КОРРЕКЦИИ +0\n  text +a text document +1\n",
          r"\n  PrintCheckDepositExcavation +Выполненна операция выемки\(внесения\) +1\n",
          r"\nOperationType \(receipts\)\n  1 +ПРИХОД +1\n  2 +ВОЗВРАТ ПРИХОДА +0\n"
          r"  3 +РАСХОД +0\n  4 +ВОЗВРАТ РАСХОДА +0\n",
          r"\n  0 +ОСН +1\n",
          r"\n  Cash +НАЛИЧНЫМИ +1\n  ElectronicPayment +БЕЗНАЛИЧНЫМИ +1\n"
          r"  PrePayment +ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА \(АВАНС\) +0\n",
          r"\n  several-kinds +paid in several payment kinds +1\n  change +СДАЧА.* +1\n",
          r"\n  10 +НДС 10% +2\n", r"\n  4 +ПОЛНЫЙ РАСЧЕТ +2\n", r"\n  1 +ТОВАР +2\n",
          r"\nMeasureOfQuantity \(positions\)\n(  \S+ .* 0\n){24}  missing +.* 2\n",
          r"\n  several-kinds-with-change +.* 1\n",
          r"\nnever reached: Document correction; .*; "
          r"OperationType 2 ВОЗВРАТ ПРИХОДА, 3 РАСХОД, 4 ВОЗВРАТ РАСХОДА; [^\n]*\n$"], []),
        ("--require of a return the demo never sends fails naming it",
         ["coverage", "--require", "OperationType=2", "--require", "Payments=Cash",
          "{dir}/coverage-demo/demo.log"], 1,
         [r"\nrequired OperationType=2 ВОЗВРАТ ПРИХОДА: not reached \(0 receipts\)\n$"], []),
        ("--require by the printed name", ["coverage", "{dir}/coverage-demo/demo.log",
                                           "--require", "OperationType=ВОЗВРАТ ПРИХОДА"], 1,
         [r"\nrequired OperationType=2 ВОЗВРАТ ПРИХОДА: not reached"], []),
        ("--json: one object of every count", ["coverage", "--json", "--require",
                                               "OperationType=2",
                                               "{dir}/coverage-demo/demo.log"], 1,
         coverage_json, []),
        ("check --require fails the check alike", ["check", "--require", "OperationType=2",
                                                   "{dir}/coverage-demo/demo.log"], 1,
         [r"^documents read: 2, .*\nrequired OperationType=2 ВОЗВРАТ ПРИХОДА: not reached "
          r"\(0 receipts\)\n$"], []),
        ("an unknown NAME lists the known ones",
         ["coverage", "--require", "Operation-Type=2", "{dir}/coverage-demo/demo.log"], 2, "",
         [r"^orvane-host: --require: no dimension Operation-Type; the known ones: Document, "
          r"Operation, OperationType, TaxationSystem, Payments, .*Combination\n$"]),
        ("an unknown VALUE lists the known ones",
         ["check", "--require", "OperationType=5", "{dir}/coverage-demo/demo.log"], 2, "",
         [r"^orvane-host: --require: OperationType has no value 5; the known ones: 1 ПРИХОД, "
          r"2 ВОЗВРАТ ПРИХОДА, 3 РАСХОД, 4 ВОЗВРАТ РАСХОДА, .*any\n$"]),
        ("--require without NAME=VALUE", ["coverage", "{dir}/coverage-demo/demo.log",
                                          "--require"], 2, "", [r"--require needs NAME=VALUE"]),
        ("coverage of a file that cannot be read exits 2", ["coverage", "{dir}/missing.log"], 2,
         "", [r"^orvane-host: cannot read .*missing.log: .+\n$"]),
        ("coverage of a file that is no log exits 2", ["coverage", "{dir}/not-a-log.txt"], 2, "",
         [r"not-a-log.txt holds no log records\n$"]),
        ("lines split off a receipt under a header of their own are no document",
         ["coverage", "{dir}/split.log"], 0,
         [r"\nDocument \(documents\)\n  receipt +КАССОВЫЙ ЧЕК +0\n  correction +.* 0\n"
          r"  text +.* 0\n  unread +.* 1\nOperation",  # the receipt cut short is no XML
          r"\n  CheckFiscalization +Фискализация чека +1\n",
          r"\n  other +a header the component does not write +1\n"], []),
        ("check --require counts them alike", ["check", "--require", "Document=text",
                                               "--require", "Operation=other",
                                               "{dir}/split.log"], 1,
         [r"\nrequired Document=text a text document: not reached \(0 documents\)\n$"], []),
        ("coverage of a document on its own", ["coverage", "{dir}/receipt.xml"], 0,
         [r"\n  receipt +КАССОВЫЙ ЧЕК +1\n", r"\n  Cash +НАЛИЧНЫМИ +1\n"], []),
        ("--help", ["coverage", "--help"], 0,
         [r"^usage: orvane-host coverage \[--require NAME=VALUE\]\.\.\. \[--json\] FILE\n"], []),
        # Last: the return goes into the demo's log.
        ("with a return added the requirement is met",
         ["coverage", "--require", "OperationType=2", "--require",
          "Combination=return-ElectronicPayment", "{dir}/coverage-demo/demo.log"], 0,
         [r"\n  2 +ВОЗВРАТ ПРИХОДА +1\n", r"\n  return-ElectronicPayment +.* 1\n"], [], {},
         {"append": ("coverage-demo/demo.log", DEMO_RETURN)}),
    ],
    "diff": [
        ("a log with itself", ["diff", "{dir}/run.log", "{dir}/run.log"], 0, SAME_TEN, []),
        ("a log with its copy saved anew as UTF-8",
         ["diff", "{dir}/run.log", "{dir}/run-utf8.log"], 0, SAME_TEN,
         [r"^orvane-host: \S.*run-utf8.log is in UTF-8 behind a byte-order mark"]),
        ("a log with a copy written otherwise",
         ["diff", "{dir}/run.log", "{dir}/run-written-otherwise.log"], 0, SAME_TEN, []),
        ("a receipt inserted in the middle is one added line",
         ["diff", "{dir}/run.log", "{dir}/run-one-more.log"], 1,
         "ACTUAL receipt 6 (record 7) added: ПРИХОД, 1 position, ИТОГ 1 250.00\n"
         "receipts compared: 10, changed: 0, added: 1, removed: 0\n", []),
        ("--json gives one object a difference", ["diff", "--json", "{dir}/run.log",
                                                  "{dir}/run-other-cashier.log"], 1,
         cashier_json, []),
        ("a cashier changed in each receipt", ["diff", "{dir}/run.log", "{dir}/run-other-cashier.log"], 1,
         [r'^receipt 1 \(record 2 on both sides\), Parameters, CashierName: "Иванова А. А." → '
          r'"Петрова Б. Б."\n',
          r"receipts compared: 10, changed: 10, added: 0, removed: 0\n$"], []),
        ("--ignore leaves the cashier out", ["diff", "{dir}/run.log", "{dir}/run-other-cashier.log",
                                             "--ignore", "CashierName",
                                             "--ignore", "Parameters/TaxationSystem"],
         0, SAME_TEN, []),
        ("--ignore of a name no document holds", ["diff", "{dir}/run.log", "{dir}/run.log",
                                                  "--ignore", "cashiername"], 2, "",
         [r"^orvane-host: --ignore cashiername: no document on either side holds such an"
          r" attribute"]),
        ("each side a folder of documents",
         ["diff", "{dir}/expected-documents", "{dir}/actual-documents"], 1,
         "receipt 2 (0002.xml on both sides), Payments, Cash: 2.00 → 5.00\n"
         "receipts compared: 2, changed: 1, added: 0, removed: 0\n", []),
        ("a folder against a log", ["diff", "{dir}/expected-documents", "{dir}/run.log"], 1,
         [r"ACTUAL receipt 3 \(record 4\) added: ПРИХОД, 1 position, ИТОГ 3.00\n",
          r"receipts compared: 2, changed: 0, added: 8, removed: 0\n$"], []),
        ("an expected side that is missing", ["diff", "{dir}/missing.log", "{dir}/run.log"], 2, "",
         [r"^orvane-host: EXPECTED: cannot read .*missing\.log: .+\n$"]),
        ("an actual side that is no log", ["diff", "{dir}/run.log", "{dir}/not-a-log.txt"], 2, "",
         [r"^orvane-host: ACTUAL: .*not-a-log\.txt holds no log records\n$"]),
        ("one side only", ["diff", "{dir}/run.log"], 2, "", [r"wrong number of arguments for diff"]),
        ("three sides", ["diff", "{dir}/run.log", "{dir}/run.log", "{dir}/run.log"], 2, "",
         [r"^orvane-host: diff compares two runs: EXPECTED and ACTUAL \(see orvane-host diff --help\)\n$"]),
        ("--ignore without a name", ["diff", "{dir}/run.log", "{dir}/run.log", "--ignore"], 2, "",
         [r"--ignore takes the name of an attribute"]),
        ("an unknown option", ["diff", "--brief", "{dir}/run.log", "{dir}/run.log"], 2, "",
         [r"unknown option --brief for diff"]),
        ("--help", ["diff", "--help"], 0, [r"^usage: orvane-host diff EXPECTED ACTUAL"], []),
    ],
    "errors": [
        ("no command", [], 2, [], [r"^orvane-host: no command given"]),
        ("unknown command", ["frobnicate", "{lib}"], 2, [], [r"^orvane-host: unknown command frobnicate"]),
        ("info without a library", ["info"], 2, [], [r"wrong number of arguments for info"]),
        ("log with two files", ["log", "a", "b"], 2, [], [r"^orvane-host: more than one log file given"]),
        ("log with options only", ["log", "--xml", "--follow"], 2, [], [r"^orvane-host: no log file given"]),
        ("unknown log option", ["log", "--tail", "{dir}/sample.log"], 2, [],
         [r"^orvane-host: unknown option --tail for log"]),
        ("--from-end without --follow", ["log", "--from-end", "{dir}/sample.log"], 2, [],
         [r"^orvane-host: --from-end needs --follow"]),
        ("--last with --follow", ["log", "--last", "1", "--follow", "{dir}/sample.log"], 2, [],
         [r"^orvane-host: --last does not go with --follow"]),
        ("--last without a number", ["log", "{dir}/sample.log", "--last"], 2, [],
         [r"^orvane-host: --last needs a number of records"]),
        ("--last with a bad number", ["log", "--last", "-1", "{dir}/sample.log"], 2, [],
         [r"^orvane-host: --last takes a whole number, not -1"]),
        ("--follow of a folder fails at once", ["log", "--follow", "{dir}"], 1, [],
         [r"^orvane-host: cannot read .*: it is a folder\n$"]),
        ("call without a method", ["call", "{lib}", "--set", "Logging=b:true"], 2, [], [r"no method given"]),
        ("--set without a value", ["call", "{lib}", "--set", "Logging", "GetVersion"], 2, [], [r"--set needs NAME=VALUE"]),
        ("unknown method", ["call", "{lib}", "Frobnicate"], 2, [], [r"^orvane-host: unknown method Frobnicate\n$"]),
        ("names match in their own letter case", ["call", "{lib}", "getversion"], 2, [], [r"unknown method getversion"]),
        ("unknown property", ["call", "{lib}", "--set", "Loging=b:true", "GetVersion"], 2, [], [r"unknown property Loging\n$"]),
        ("more arguments than parameters", ["call", "{lib}", "GetVersion", "s:x"], 2, [],
         [r"^orvane-host: GetVersion: the method takes 0 parameters, 1 given\n$"]),
        ("a missing argument without a default", ["call", "{lib}", "Connect"], 2, [],
         [r"Connect: the method takes 1 parameters; parameter 0 is missing and has no default"]),
        ("integer out of range", ["call", "{lib}", "Connect", "i:32768"], 2, [], [r"bad argument 'i:32768'"]),
        ("integer that is not a number", ["call", "{lib}", "Connect", "i:12a"], 2, [], [r"bad argument 'i:12a'"]),
        ("boolean other than true or false", ["call", "{lib}", "Connect", "b:yes"], 2, [], [r"bad argument 'b:yes'"]),
        ("argument without a type", ["call", "{lib}", "Connect", "demo"], 2, [], [r"bad argument 'demo': expected s:TEXT"]),
        ("unknown type", ["call", "{lib}", "Connect", "x:1"], 2, [], [r"bad argument 'x:1'"]),
        ("a property value without a type", ["call", "{lib}", "--set", "Logging=true", "GetVersion"], 2, [], [r"bad argument 'true'"]),
        ("argument file that cannot be read", ["call", "{lib}", "Connect", "f:{dir}/missing.txt"], 1, [],
         [r"^orvane-host: cannot read .*missing.txt: .+\n$"]),
        ("library that does not exist", ["info", "{dir}/missing-library"], 1, [],
         [r"^orvane-host: cannot load .*missing-library: .*(No such file|error 126: \S)"]),
        ("an empty library name", ["info", ""], 2, [],
         [r"^orvane-host: the library's name is empty\n$"]),
    ] + [
        # The system's search for libraries would find these; the current folder holds neither.
        (f"a library named without a folder is the file in the current folder: {name}",
         ["info", name], 1, [], [rf"^orvane-host: cannot load \.[/\\]{re.escape(name)}: "], {},
         {"cwd": "{dir}"})
        for name in ("libc.so.6", "kernel32.dll")
    ] + [
        ("the library in the current folder, named without one", ["info", "{libname}"], 0,
         [r"^library: \.[/\\]", r"class names: COrvane\n"], [], {}, {"cwd": "{libdir}"}),
    ] + [
        (f"output that cannot be written fails {' '.join(w for w in words if '{' not in w)}",
         words, 1, [],
         [r"^orvane-host: cannot write the output\n$"], {}, {"stdout": "/dev/full"})
        for words in (["info", "{lib}"], ["call", "{lib}", "GetVersion"],
                      ["demo", "{lib}", "{dir}/full"], ["log", "{dir}/sample.log"],
                      ["log", "--xml", "{dir}/xml.log"],
                      ["log", "--last", "1", "{dir}/sample.log"])
    ] + [
        ("a library of the other width says so, its name in the system's message",
         ["info", "{dir}/other-width.dll"], 1, [],
         [r"^orvane-host: cannot load .*other-width.dll: LoadLibraryW failed, error 193: "
          r"[^%\n]*other-width\.dll[^%\n]*\. It is a (32|64)-bit library, and this "
          r"orvane-host is (64|32)-bit: run it with the \1-bit orvane-host"]),
    ] * WINDOWS + [
        ("a log and a report past 260 characters, by a Windows path",
         ["check", "{zdir}\\" + DEEP.replace("/", "\\") + "\\kkt.log", "--junit",
          "{zdir}\\" + DEEP.replace("/", "\\") + "\\.\\report.xml"], 1,
         [r"\ndocuments read: 4, receipts with an error: 2,"], [r"^$"]),
    ] * WINDOWS + [
        ("file that is not a library", ["call", "{dir}/not-a-library.dll", "GetVersion"], 1, [],
         [r"^orvane-host: cannot load .*not-a-library.dll: .*(ELF|too short|error 193: \S)"]),
        ("log that does not exist", ["log", "{dir}/missing.log"], 1, [], [r"^orvane-host: cannot read .*missing.log: .+\n$"]),
        ("log that is a folder", ["log", "{dir}"], 1, [], [r"cannot read .*: it is a folder\n$"]),
        ("file that is not a log", ["log", "{dir}/not-a-log.txt"], 1, [], [r"not-a-log.txt holds no log records\n$"]),
    ] + [
        ("--help " + " ".join(words), words, 0, [r"^usage: orvane-host " + expected], [r"^$"])
        for words, expected in [
            (["--help"], "COMMAND"),
            (["info", "--help"], "info LIBRARY\n"),
            (["call", "--help"], r"call LIBRARY \[--set NAME=VALUE \.\.\.\] METHOD \[ARGUMENT \.\.\.\]\n"),
            (["call", "{lib}", "GetVersion", "--help"], "call"),
            (["demo", "-h"], r"demo LIBRARY \[FOLDER\]\n"),
            (["receipts", "--help"],
             r"receipts \[--follow\] \[--width N\] \[--json \| --html \[PAGE\] \[--html-all\]\]\n"),
            (["check", "--help"],
             r"check \[--strict\] \[--require-documents\] \[--junit REPORT \[--suite NAME\]\]\n"),
            (["log", "--help"], r"log \[--xml\] \[--last N \| --follow \[--from-end\]\] FILE\n"),
        ]
    ] + [
        (f"{' '.join(words[:-1])}: data, the same bytes on every system", words, code,
         data_bytes, [], {}, {"as written": True})
        for words, code in ((["receipts", "--json", "{dir}/receipts.log"], 0),
                            (["receipts", "--html", "{dir}/receipts.log"], 0),
                            (["diff", "--json", "{dir}/receipts.log", "{dir}/sound.log"], 1))
    ] + [
        ("--help lists every command, each option, exit status and example", ["--help"], 0,
         every_option_listed, [r"^$"]),
    ] + [
        (f"{command} --help lists each option of its synopsis", [command, "--help"], 0,
         own_options_listed, [r"^$"])
        for command in ("info", "call", "demo", "log", "receipts", "check", "diff")
    ] + [
        ("a second word of a path with a space: quote it",
         ["check", "{dir}/Логи", "кассы/kkt.log"], 2, "",
         [r"^orvane-host: more than one file given: '.*Логи' and 'кассы/kkt.log'; a path"
          r" with a space goes in quotes, whole: \".*Логи кассы/kkt.log\""]),
        ("log: the same", ["log", "{dir}/Логи", "кассы/kkt.log"], 2, "",
         [r"^orvane-host: more than one log file given: .*goes in quotes"]),
        ("a file alone: its receipts, check's summary and exit status", ["{dir}/receipts.log"], 1,
         [r"^record 2: CheckFiscalization\n  \| +КАССОВЫЙ ЧЕК\n",
          r"\nrecord 4, Payments: 40.00 in all is short of the total 45.00 \(by 5.00\)\n",
          r"\ndocuments read: 4, receipts with an error: 2, error findings: 2, warning findings: 0,"
          r" records without a document: 2\n$"],
         [r"^$"]),
        ("a sound file alone exits 0", ["{dir}/sound.log"], 0,
         [r"\ndocuments read: 3, receipts with an error: 0,"], [r"^$"]),
        ("a file alone that holds no log exits 2", ["{dir}/not-a-log.txt"], 2, "",
         [r"not-a-log.txt holds no log records\n$"]),
        ("a word that is neither a command nor a file", ["{dir}/missing.log"], 2, "",
         [r"^orvane-host: unknown command .*missing.log, nor a file of that name"]),
    ] + [
        ("--version", ["--version"], 0,
         "orvane-host 0.9a\n", [r"^$"]),
    ],
}


def read_text(file, as_written=False):
    file.seek(0)
    text = file.read().decode("utf-8", "replace")
    return text if as_written else text.replace("\r\n", "\n")



def check(label, text, expected):
    if callable(expected):
        return [f"{label}: {problem}" for problem in expected(text)]
    if isinstance(expected, str):
        return [] if text == expected else [f"{label} differs; expected:\n{expected}"]
    return [f"{label} does not match {p!r}" for p in expected if not re.search(p, text)]


def memory_limit(mib):
    def limit():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (mib << 20, mib << 20))
    return limit


def run(command, library, folder, case):
    """A case may add an environment and options: "cwd", the folder to run in, "stdout", a
    file to write the output to instead of the one the output is checked in, "limit", the
    MiB of address space the program may take, "as written", to check standard output
    with its line ends as they are, and "append", (a file in the folder, bytes) to append to
    it first."""
    name, words, code, out_expected, err_expected, *extra = case
    environment_added, options = (extra + [{}, {}])[:2]
    fill = lambda text: (text.replace("{lib}", library).replace("{dir}", folder)
                         .replace("{zdir}", "Z:" + folder.replace("/", "\\"))
                         .replace("{libname}", os.path.basename(library))
                         .replace("{libdir}", os.path.dirname(os.path.abspath(library))))
    arguments = [fill(word) for word in words]
    if "append" in options:  # records added to a file that an earlier case made
        appended, content = options["append"]
        with open(os.path.join(folder, appended), "ab") as file:
            file.write(content)
    environment = dict(os.environ)
    environment.pop("DBUS_SESSION_BUS_ADDRESS", None)  # no desktop notices from the tests,
    environment.pop("XDG_RUNTIME_DIR", None)  # nor over the runtime folder's bus
    environment.pop("COLUMNS", None)  # documents laid out at no width unless a case gives one
    environment.update({key: fill(value) for key, value in environment_added.items()})
    # Files rather than pipes: a server the emulator starts may hold a pipe open after the
    # program has ended, and reading to its end would wait for that server.
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file, \
            open(options.get("stdout", os.devnull), "wb") as elsewhere:
        done = subprocess.run(command + arguments, stdin=subprocess.DEVNULL,
                              stdout=elsewhere if "stdout" in options else out_file,
                              stderr=err_file, env=environment, timeout=120,
                              cwd=fill(options["cwd"]) if "cwd" in options else None,
                              preexec_fn=(memory_limit(options["limit"]) if "limit" in options
                                          else None))
        out, err = read_text(out_file, options.get("as written")), read_text(err_file)
    problems = [] if done.returncode == code else [f"exit code {done.returncode}, expected {code}"]
    problems += check("standard output", out, out_expected) + check("standard error", err, err_expected)
    if not problems:
        print(f"ok   {name}")
        return True
    print(f"FAIL {name}: orvane-host {' '.join(arguments)}")
    for problem in problems:
        print("     " + problem)
    print("     stdout:\n" + out + "     stderr:\n" + err)
    return False


def main():
    group, host, library, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with tempfile.TemporaryDirectory(prefix="orvane-cli-Папка с логами-") as folder:
        if WINDOWS:
            FIXTURES["other-width.dll"] = portable_executable(OTHER_WIDTH[machine_of(host)])
        fixtures = dict(FIXTURES, **(large_fixtures() if group == "large" else {}),
                        **(RUN_FIXTURES if group == "diff" else {}))
        if group == "fifo":
            os.mkdir(os.path.join(folder, "fifo-demo"))
            os.mkfifo(os.path.join(folder, "fifo-demo", "demo.log"))
        for name, content in fixtures.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        results = [run(emulator + [host], library, folder, case) for case in CASES[group]]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
