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


def package(encoding, parameters="", positions=None, cashier="Иванова А. А.",
            after_positions=""):
    """A check package in `encoding` around the parts given (bytes in it, or text)."""
    encode = lambda part: part if isinstance(part, bytes) else part.encode(encoding)
    position = ('<FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="45"'
                ' AmountWithDiscount="45" VATRate="10" VATAmount="4.09" PaymentMethod="4"'
                ' CalculationSubject="1"/>')
    return (encode('<?xml version="1.0" encoding="UTF-8"?><CheckPackage><Parameters CashierName="')
            + encode(cashier) + encode('" OperationType="1" TaxationSystem="0">')
            + encode(parameters) + encode("</Parameters><Positions>")
            + encode(position if positions is None else positions)
            + encode('</Positions><Payments Cash="45"/>') + encode(after_positions)
            + encode("</CheckPackage>"))


def documents(encoding="cp1251"):
    """(name, what it is, the document's bytes in `encoding`), each filling a record there."""
    def fill(unit, around):
        unit = unit.encode(encoding)
        return unit * ((RECORD_BYTES - around) // len(unit))

    small = len(package(encoding))
    agent = "<AgentData" + "".join(f' a{i}="1"' for i in range(2_100_000)) + "/>"
    position = ('<FiscalString Name="Молоко 3,2%" Quantity="1" PriceWithDiscount="89.90"'
                ' AmountWithDiscount="89.90" VATRate="10" PaymentMethod="4"/>')
    return [
        ("agent-data", "2.1 million attributes of AgentData", package(encoding, agent)),
        ("nbsp-cashier", "a CashierName of no-break spaces",
         package(encoding, cashier=fill("\xa0", small))),
        ("cyrillic-name", "a Name of Cyrillic letters",
         package(encoding, positions=b'<FiscalString Name="' + fill("Ж", small + 150)
                 + b'" Quantity="1" PriceWithDiscount="45" AmountWithDiscount="45"'
                 b' VATRate="10" PaymentMethod="4"/>')),
        ("long-end-tag", "an end tag of 15 million characters that does not match",
         package(encoding, after_positions="<Note></" + "N" * 15_000_000 + ">")),
        ("positions", "positions filling the record",
         package(encoding, positions=fill(position, small))),
        ("text-strings", "TextStrings filling the record",
         package(encoding, positions=fill('<TextString Text="Спасибо!"/>', small))),
    ]


def log_of(document):
    return header(SALE) + CRLF + document + CRLF


def write(folder):
    """The paths written: for each document a log of its one record (Windows-1251) and, as a
    .xml file, the document in UTF-8, each near the record limit in its own encoding."""
    paths = []
    for encoding, suffix in (("cp1251", ".log"), ("utf-8", ".xml")):
        for name, _, document in documents(encoding):
            paths.append(os.path.join(folder, name + suffix))
            with open(paths[-1], "wb") as file:
                file.write(log_of(document) if suffix == ".log" else document)
    return paths


if __name__ == "__main__":
    for written in write(sys.argv[1]):
        print(f"{os.path.getsize(written):>12,} {written}")
