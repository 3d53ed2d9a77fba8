"""The large documents a log record may hold, each near the record limit of 32 MiB, as logs of
one record the way the component writes them (Windows-1251, CR LF), and as .xml files: what
one document may cost the tools, which hold it to a few times its record.

As a program: large_documents.py FOLDER writes them there and lists them."""
import os
import sys

CRLF = b"\r\n"
# A little below the largest record the tools hold, 32 MiB.
RECORD_BYTES = 30_000_000
SALE = "Фискализация чека"


def header(title):
    return b"-" * 15 + title.encode("cp1251") + b"-" * 17


def package(parameters="", positions=None, cashier="Иванова А. А.", after_positions=""):
    """A check package in Windows-1251 around the parts given (bytes or text)."""
    encode = lambda part: part if isinstance(part, bytes) else part.encode("cp1251")
    position = ('<FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="45"'
                ' AmountWithDiscount="45" VATRate="10" VATAmount="4.09" PaymentMethod="4"'
                ' CalculationSubject="1"/>')
    return (encode('<?xml version="1.0" encoding="UTF-8"?><CheckPackage><Parameters CashierName="')
            + encode(cashier) + encode('" OperationType="1" TaxationSystem="0">')
            + encode(parameters) + encode("</Parameters><Positions>")
            + encode(position if positions is None else positions)
            + encode('</Positions><Payments Cash="45"/>') + encode(after_positions)
            + encode("</CheckPackage>"))


def fill(unit, around):
    """`unit` repeated to fill a record beside `around` bytes."""
    return unit * ((RECORD_BYTES - around) // len(unit))


def agent_data():
    attributes = b"".join(b' a%d="1"' % i for i in range(2_100_000))
    return package(b"<AgentData" + attributes + b"/>")


def documents():
    """(name, what it is, the document's bytes in Windows-1251)"""
    small = len(package())
    position = ('<FiscalString Name="Молоко 3,2%" Quantity="1" PriceWithDiscount="89.90"'
                ' AmountWithDiscount="89.90" VATRate="10" PaymentMethod="4"/>').encode("cp1251")
    text = '<TextString Text="Спасибо!"/>'.encode("cp1251")
    return [
        ("agent-data", "2.1 million attributes of AgentData", agent_data()),
        ("nbsp-cashier", "a CashierName of no-break spaces",
         package(cashier=fill(b"\xa0", small))),
        ("cyrillic-name", "a Name of Cyrillic letters",
         package(positions=b'<FiscalString Name="' + fill("Ж".encode("cp1251"), small + 150)
                 + b'" Quantity="1" PriceWithDiscount="45" AmountWithDiscount="45"'
                 b' VATRate="10" PaymentMethod="4"/>')),
        ("long-end-tag", "an end tag of 15 million characters that does not match",
         package(after_positions=b"<Note>" + b"</" + b"N" * 15_000_000 + b">")),
        ("positions", "positions filling the record",
         package(positions=fill(position, small))),
        ("text-strings", "TextStrings filling the record",
         package(positions=fill(text, small))),
    ]


def log_of(document):
    return header(SALE) + CRLF + document + CRLF


def write(folder):
    """The paths written: for each document a log of its one record and, as a .xml file, the
    document in UTF-8."""
    paths = []
    for name, _, document in documents():
        for path, content in ((os.path.join(folder, name + ".log"), log_of(document)),
                              (os.path.join(folder, name + ".xml"),
                               document.decode("cp1251").encode())):
            with open(path, "wb") as file:
                file.write(content)
            paths.append(path)
    return paths


if __name__ == "__main__":
    for written in write(sys.argv[1]):
        print(f"{os.path.getsize(written):>12,} {written}")
