#include "host/receipts/receipt.h"

#include <initializer_list>
#include <utility>

#include "host/logs/xml_reader.h"

namespace orvane::host {
namespace {

// The value as written, between its quotes.
std::string_view Inner(const XmlAttribute& attribute) {
  return attribute.value.substr(1, attribute.value.size() - 2);
}

Attributes ReadAttributes(const XmlPiece& piece) {
  Attributes attributes;
  attributes.reserve(piece.attributes.size());
  for (const XmlAttribute& attribute : piece.attributes) {
    attributes.emplace_back(attribute.name, XmlValue(attribute));
  }
  return attributes;
}

// Where an attribute the reader knows goes: its name and the field that holds its value.
struct Field {
  std::string_view name;
  Written* into;
};

// The attributes of the element that are among `fields`, each into its field, in one pass
// over the element's attributes: the others are passed over without their values resolved,
// and a field whose attribute the element lacks is none, whatever it held. A tag names an
// attribute once, so a field is written at most once. Each attribute's field is looked for
// from the one after the field last found: an application writes an element's attributes in
// much the same order each time, the order `fields` lists them in, so that most are found at
// the first try.
void ReadFields(const XmlPiece& piece, std::initializer_list<Field> fields) {
  for (const Field& field : fields) field.into->reset();
  const Field* const listed = fields.begin();
  size_t next = 0;
  for (const XmlAttribute& attribute : piece.attributes) {
    size_t at = next;
    for (size_t tried = 0; tried < fields.size(); ++tried) {
      const Field& field = listed[at];
      if (++at == fields.size()) at = 0;
      if (field.name == attribute.name) {
        // made in place: most values read as written, and their bytes are copied once
        if (attribute.asWritten) {
          field.into->emplace(Inner(attribute));
        } else {
          field.into->emplace(XmlValue(attribute));
        }
        next = at;
        break;
      }
    }
  }
}

// How a number's value reads, once its attribute has been read.
void ReadReading(Number& number, int decimals, int64_t most) {
  if (number.written) number.reading = ReadDecimal(*number.written, decimals, most);
}

void ReadMoneyReading(Number& amount) { ReadReading(amount, kMoneyDecimals, kMostKopecks); }

// Into a position just added, where it stays: a position is large to move.
void ReadPosition(const XmlPiece& piece, Position& position) {
  ReadFields(piece, {{"Name", &position.name},
                     {"Quantity", &position.quantity.written},
                     {"PriceWithDiscount", &position.price.written},
                     {"AmountWithDiscount", &position.amount.written},
                     {"DiscountAmount", &position.discount.written},
                     {"VATRate", &position.vatRate},
                     {"VATAmount", &position.vatAmount.written},
                     {"PaymentMethod", &position.paymentMethod},
                     {"CalculationSubject", &position.subject},
                     {"MarkingCode", &position.markingCode},
                     {"MeasureOfQuantity", &position.measure},
                     {"CalculationAgent", &position.calculationAgent},
                     {"CountryOfOrigin", &position.countryOfOrigin},
                     {"CustomsDeclaration", &position.customsDeclaration},
                     {"ExciseAmount", &position.excise.written}});
  ReadReading(position.quantity, kQuantityDecimals, kMostMillionths);
  ReadMoneyReading(position.price);
  ReadMoneyReading(position.amount);
  ReadMoneyReading(position.discount);
  ReadMoneyReading(position.vatAmount);
  ReadMoneyReading(position.excise);
}

FractionalQuantity ReadFraction(const XmlPiece& piece) {
  FractionalQuantity fraction;
  ReadFields(piece, {{"Numerator", &fraction.numerator.written},
                     {"Denominator", &fraction.denominator.written}});
  ReadReading(fraction.numerator, 0, kMostMillionths);
  ReadReading(fraction.denominator, 0, kMostMillionths);
  return fraction;
}

Payments ReadPayments(const XmlPiece& piece) {
  Payments payments;
  ReadFields(piece, {{"Cash", &payments.cash.written},
                     {"ElectronicPayment", &payments.electronic.written},
                     {"PrePayment", &payments.prepayment.written},
                     {"PostPayment", &payments.postpayment.written},
                     {"Barter", &payments.barter.written}});
  ReadMoneyReading(payments.cash);
  ReadMoneyReading(payments.electronic);
  ReadMoneyReading(payments.prepayment);
  ReadMoneyReading(payments.postpayment);
  ReadMoneyReading(payments.barter);
  return payments;
}

// Adds an item to a list of the document, which has room for those of most receipts from the
// first: a position is large to move each time the list grows.
template <typename Item, typename... Made>
Item& Add(std::vector<Item>& list, Made&&... made) {
  constexpr size_t kUsualMostItems = 8;
  if (list.empty()) list.reserve(kUsualMostItems);
  return list.emplace_back(std::forward<Made>(made)...);
}

// One element of Positions, in print order.
void ReadPrintedItem(const XmlPiece& piece, Document& document) {
  if (piece.name == "FiscalString") {
    Add(document.items,
        PrintedItem{PrintedItem::Kind::kPosition, document.positions.size(), {}, {}});
    ReadPosition(piece, Add(document.positions));
  } else if (piece.name == "TextString") {
    Written text;
    ReadFields(piece, {{"Text", &text}});
    Add(document.items, PrintedItem{PrintedItem::Kind::kText, 0, std::move(text).value_or(""), {}});
  } else if (piece.name == "Barcode") {
    Written kind;
    Written value;
    ReadFields(piece, {{"Type", &kind}, {"ValueBase64", &value}});
    Add(document.items, PrintedItem{PrintedItem::Kind::kBarcode, 0, std::move(kind).value_or(""),
                                    std::move(value)});
  }
}

void ReadParameters(const XmlPiece& piece, Document& document) {
  ReadFields(piece, {{"CashierName", &document.cashier},
                     {"OperationType", &document.operationType},
                     {"TaxationSystem", &document.taxationSystem},
                     {"CashierINN", &document.cashierInn},
                     {"SaleAddress", &document.saleAddress},
                     {"SaleLocation", &document.saleLocation},
                     {"CustomerEmail", &document.customerEmail},
                     {"CustomerPhone", &document.customerPhone},
                     {"SenderEmail", &document.senderEmail},
                     {"AgentType", &document.agentType}});
}

PartyData ReadParty(const XmlPiece& piece) {
  PartyData party;
  for (auto& [name, value] : ReadAttributes(piece)) {
    party.attributes.emplace_back(std::string(name), std::move(value));
  }
  return party;
}

// AgentData or VendorData into the receipt's or a position's; other elements are passed over.
void ReadParties(const XmlPiece& piece, std::optional<PartyData>& agent,
                 std::optional<PartyData>& vendor) {
  if (piece.name == "AgentData") agent = ReadParty(piece);
  if (piece.name == "VendorData") vendor = ReadParty(piece);
}

// An element within a FiscalString, into the position.
void ReadPositionElement(const XmlPiece& piece, Position& position) {
  if (piece.name == "FractionalQuantity") {
    position.fraction = ReadFraction(piece);
  } else {
    ReadParties(piece, position.agent, position.vendor);
  }
}

// An element within Parameters, into the receipt.
void ReadParameterElement(const XmlPiece& piece, Document& document) {
  if (piece.name == "CorrectionData") {
    CorrectionData correction;
    ReadFields(piece, {{"Type", &correction.type},
                       {"Number", &correction.number},
                       {"Description", &correction.description},
                       {"Date", &correction.date}});
    document.correction = std::move(correction);
  } else if (piece.name == "CustomerDetail") {
    document.customer = ReadParty(piece);
  } else {
    ReadParties(piece, document.agent, document.vendor);
  }
}

// The names of the root's child and grandchild being read, where the reading stands.
struct Section {
  std::string_view child;
  std::string_view grandchild;
};

// An element within the root, given the section it is in (when deeper).
void ReadElement(const XmlPiece& piece, const Section& section, Document& document) {
  if (piece.depth == 1 && piece.name == "Parameters") {
    ReadParameters(piece, document);
  } else if (piece.depth == 3 && section.child == "Positions" &&
             section.grandchild == "FiscalString") {
    // a start tag's FiscalString is the last position read
    ReadPositionElement(piece, document.positions.back());
  } else if (piece.depth == 1 && piece.name == "Payments") {
    document.payments = ReadPayments(piece);
  } else if (piece.depth == 2 && section.child == "Positions") {
    ReadPrintedItem(piece, document);
  } else if (piece.depth == 2 && section.child == "Parameters") {
    ReadParameterElement(piece, document);
  }
}

// The number of `count` digits at `at`, or -1.
int DigitsAt(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap);
}

}  // namespace

std::optional<DateTime> ReadDateTime(std::string_view text) {
  constexpr std::string_view kForm = "0000-00-00T00:00:00";
  if (text.size() != kForm.size()) return std::nullopt;
  for (size_t at = 0; at < kForm.size(); ++at) {
    if (kForm[at] != '0' && text[at] != kForm[at]) return std::nullopt;
  }
  const DateTime date{DigitsAt(text, 0, 4),  DigitsAt(text, 5, 2),  DigitsAt(text, 8, 2),
                      DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2)};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysIn(date.year, date.month) || date.hour < 0 || date.hour > 23 ||
      date.minute < 0 || date.minute > 59 || date.second < 0 || date.second > 59) {
    return std::nullopt;
  }
  return date;
}

DocumentReading ReadDocument(std::string_view text) {
  DocumentReading reading;
  Section section;
  reading.problem = ReadXml(text, [&](const XmlPiece& piece) {
    if (piece.kind != XmlPiece::Kind::kStartTag && piece.kind != XmlPiece::Kind::kEmptyTag) {
      return;
    }
    if (piece.depth == 0) {
      reading.document.root = piece.name;
      return;
    }
    ReadElement(piece, section, reading.document);
    if (piece.depth == 1) section = {piece.name, {}};
    if (piece.depth == 2) section.grandchild = piece.name;
  });
  if (!reading.problem.empty()) reading.document = {};
  return reading;
}

Attributes ElementAttributes(const XmlPiece& piece) { return ReadAttributes(piece); }

const std::string* PartyData::Find(std::string_view name) const {
  for (const auto& [attribute, value] : attributes) {
    if (attribute == name) return &value;
  }
  return nullptr;
}

}  // namespace orvane::host
