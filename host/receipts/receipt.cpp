#include "host/receipts/receipt.h"

#include <utility>

#include "host/logs/xml_reader.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// An element's attributes: each name and its value with the references resolved.
using Attributes = std::vector<std::pair<std::string_view, std::string>>;

constexpr std::pair<std::string_view, char> kEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// A reference the XML reader has checked already: &name; or &#digits; or &#xhex;.
void AppendReference(std::string_view reference, std::string& out) {
  if (reference[0] != '#') {
    for (const auto& [name, character] : kEntities) {
      if (reference == name) out += character;
    }
    return;
  }
  const bool hex = reference.size() > 1 && reference[1] == 'x';
  char32_t code = 0;
  for (char c : reference.substr(hex ? 2 : 1)) {
    const char32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    code = code * (hex ? 16 : 10) + digit;
  }
  AppendUtf8(out, code);
}

// The value between the quotes as XML gives it to an application: references resolved, and
// each tab, line feed and carriage return written as such read as a space.
std::string ResolvedValue(const XmlAttribute& attribute) {
  const std::string_view inner = attribute.value.substr(1, attribute.value.size() - 2);
  if (attribute.asWritten) return std::string(inner);
  std::string value;
  value.reserve(inner.size());
  for (size_t at = 0; at < inner.size(); ++at) {
    const char c = inner[at];
    if (c == '&') {
      const size_t end = inner.find(';', at);
      AppendReference(inner.substr(at + 1, end - at - 1), value);
      at = end;
    } else {
      value += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
  }
  return value;
}

Attributes ReadAttributes(const XmlPiece& piece) {
  Attributes attributes;
  attributes.reserve(piece.attributes.size());
  for (const XmlAttribute& attribute : piece.attributes) {
    attributes.emplace_back(attribute.name, ResolvedValue(attribute));
  }
  return attributes;
}

// The value of the attribute, taken out of the element's: each is asked for once.
Written Take(Attributes& attributes, std::string_view name) {
  for (auto& [key, value] : attributes) {
    if (key == name) return std::move(value);
  }
  return std::nullopt;
}

Number ReadNumber(Attributes& attributes, std::string_view name, int decimals,
                  int64_t most) {
  Number number{Take(attributes, name), {}};
  if (number.written) number.reading = ReadDecimal(*number.written, decimals, most);
  return number;
}

Number ReadMoney(Attributes& attributes, std::string_view name) {
  return ReadNumber(attributes, name, kMoneyDecimals, kMostKopecks);
}

Position ReadPosition(Attributes& attributes) {
  Position position;
  position.name = Take(attributes, "Name");
  position.quantity = ReadNumber(attributes, "Quantity", kQuantityDecimals, kMostMillionths);
  position.price = ReadMoney(attributes, "PriceWithDiscount");
  position.amount = ReadMoney(attributes, "AmountWithDiscount");
  position.discount = ReadMoney(attributes, "DiscountAmount");
  position.vatAmount = ReadMoney(attributes, "VATAmount");
  position.vatRate = Take(attributes, "VATRate");
  position.paymentMethod = Take(attributes, "PaymentMethod");
  position.subject = Take(attributes, "CalculationSubject");
  position.hasMarkingCode = Take(attributes, "MarkingCode").has_value();
  return position;
}

Payments ReadPayments(Attributes& attributes) {
  return {ReadMoney(attributes, "Cash"), ReadMoney(attributes, "ElectronicPayment"),
          ReadMoney(attributes, "PrePayment"), ReadMoney(attributes, "PostPayment"),
          ReadMoney(attributes, "Barter")};
}

// One element of Positions, in print order.
void ReadPrintedItem(const XmlPiece& piece, Document& document) {
  Attributes attributes = ReadAttributes(piece);
  if (piece.name == "FiscalString") {
    document.items.push_back({PrintedItem::Kind::kPosition, document.positions.size(), {}});
    document.positions.push_back(ReadPosition(attributes));
  } else if (piece.name == "TextString") {
    document.items.push_back({PrintedItem::Kind::kText, 0, Take(attributes, "Text").value_or("")});
  } else if (piece.name == "Barcode") {
    document.items.push_back(
        {PrintedItem::Kind::kBarcode, 0, Take(attributes, "Type").value_or("")});
  }
}

// An element within the root, given the name of the root's child it is in (when deeper).
void ReadElement(const XmlPiece& piece, std::string_view section, Document& document) {
  if (piece.depth == 1 && piece.name == "Parameters") {
    Attributes attributes = ReadAttributes(piece);
    document.cashier = Take(attributes, "CashierName");
    document.operationType = Take(attributes, "OperationType");
  } else if (piece.depth == 1 && piece.name == "Payments") {
    Attributes attributes = ReadAttributes(piece);
    document.payments = ReadPayments(attributes);
  } else if (piece.depth == 2 && section == "Positions") {
    ReadPrintedItem(piece, document);
  } else if (piece.depth == 2 && section == "Parameters" &&
             piece.name == "CorrectionData") {
    Attributes attributes = ReadAttributes(piece);
    document.correction = CorrectionData{Take(attributes, "Type"), Take(attributes, "Number"),
                                         Take(attributes, "Description"),
                                         Take(attributes, "Date")};
  }
}

}  // namespace

DocumentReading ReadDocument(std::string_view text) {
  DocumentReading reading;
  std::string_view section;  // the root's child being read
  reading.problem = ReadXml(text, [&](const XmlPiece& piece) {
    if (piece.kind != XmlPiece::Kind::kStartTag && piece.kind != XmlPiece::Kind::kEmptyTag) {
      return;
    }
    if (piece.depth == 0) {
      reading.document.root = piece.name;
      return;
    }
    ReadElement(piece, section, reading.document);
    if (piece.depth == 1) section = piece.name;
  });
  if (!reading.problem.empty()) reading.document = {};
  return reading;
}

}  // namespace orvane::host
