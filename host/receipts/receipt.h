// A document the application sent the register, read into what the register works with: a
// receipt (the check package of a receipt or a correction receipt) or a text document.
// Every attribute keeps what was written, so that a finding can quote it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/logs/traced_operations.h"
#include "host/logs/xml_reader.h"
#include "host/receipts/decimal.h"
#include "unicode/utf.h"

namespace orvane::host {

// An attribute as written: absent, or its value with the references resolved.
using Written = std::optional<std::string>;

// A number attribute: as written, and how it reads (in the smallest unit of its kind).
struct Number {
  Written written;
  DecimalReading reading;
  // The value when the attribute is there and reads as a number.
  std::optional<int64_t> value() const {
    if (!written || reading.status != DecimalReading::Status::kNumber) return std::nullopt;
    return reading.value;
  }
};

// AgentData, VendorData or CustomerDetail: each attribute as written, in the document's
// order, so that a slip shows what the application sent, names this reader does not know too.
struct PartyData {
  std::vector<std::pair<std::string, std::string>> attributes;
  // The value of the attribute so named, or null when the element lacks it.
  const std::string* Find(std::string_view name) const;
};

// FractionalQuantity: the part of a pack a marked position sells, Numerator of Denominator.
struct FractionalQuantity {
  Number numerator;    // whole numbers
  Number denominator;
};

struct Position {
  Written name;
  Number quantity;  // millionths
  Number price;     // kopecks, PriceWithDiscount
  Number amount;    // kopecks, AmountWithDiscount
  Number discount;
  Number vatAmount;
  Written vatRate;
  Written paymentMethod;
  Written subject;  // CalculationSubject
  Written markingCode;       // MarkingCode: the code of the unit sold, in Base64
  Written measure;           // MeasureOfQuantity: the unit's code
  Written calculationAgent;  // CalculationAgent: the agent's kind for this position
  Written countryOfOrigin;     // CountryOfOrigin: the country's numeric code
  Written customsDeclaration;  // CustomsDeclaration: the declaration's number
  Number excise;               // kopecks, ExciseAmount
  std::optional<PartyData> agent;   // AgentData
  std::optional<PartyData> vendor;  // VendorData
  std::optional<FractionalQuantity> fraction;
};

// What Positions holds, in the order it prints: a fiscal string (by its index among the
// positions), a text line or a barcode (its kind in `text`).
struct PrintedItem {
  enum class Kind { kPosition, kText, kBarcode };
  Kind kind;
  size_t position = 0;
  std::string text;
  Written value;  // a barcode's ValueBase64
};

struct Payments {
  Number cash, electronic, prepayment, postpayment, barter;
};

// The kinds of payment: the attribute of Payments that holds each, the words a slip prints
// for it (their columns counted while compiling, one a character), and its field.
struct PaymentKind {
  constexpr PaymentKind(std::string_view attribute, std::string_view label,
                        Number Payments::*field)
      : attribute(attribute), label(label), labelColumns(CodePointCount(label)), field(field) {}

  std::string_view attribute;
  std::string_view label;
  size_t labelColumns;
  Number Payments::*field;
};

inline constexpr PaymentKind kPaymentKinds[] = {
    {"Cash", "НАЛИЧНЫМИ", &Payments::cash},
    {"ElectronicPayment", "БЕЗНАЛИЧНЫМИ", &Payments::electronic},
    {"PrePayment", "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)", &Payments::prepayment},
    {"PostPayment", "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)", &Payments::postpayment},
    {"Barter", "ИНАЯ ФОРМА ОПЛАТЫ", &Payments::barter},
};

struct CorrectionData {
  Written type, number, description, date;
};

struct Document {
  std::string root;  // the root element's name; a text document reads only its Positions
  Written cashier;
  Written operationType;
  Written taxationSystem;
  Written cashierInn;     // CashierINN
  Written saleAddress;    // the address of settlement
  Written saleLocation;   // the place of settlement
  Written customerEmail;  // the buyer's contact: an e-mail or a phone
  Written customerPhone;
  Written senderEmail;
  Written agentType;
  std::optional<PartyData> agent;   // AgentData of the receipt
  std::optional<PartyData> vendor;  // VendorData of the receipt
  std::optional<PartyData> customer;  // CustomerDetail: the buyer, by name and ИНН
  std::optional<CorrectionData> correction;
  std::vector<Position> positions;
  std::vector<PrintedItem> items;
  Payments payments;
};

// A date and time as a correction's Date writes it, yyyy-MM-ddTHH:mm:ss.
struct DateTime {
  int year, month, day, hour, minute, second;
};
// The date when the text is one, in that form, of a day the calendar has.
std::optional<DateTime> ReadDateTime(std::string_view text);

struct DocumentReading {
  std::string problem;  // not empty: the document is not well-formed XML (why and where)
  Document document;
};

// Reads a document. Unknown elements and attributes are passed over.
DocumentReading ReadDocument(std::string_view document);

// An element's attributes as an application reads them: each name and its value with the
// references resolved (the names point into the piece).
using Attributes = std::vector<std::pair<std::string_view, std::string>>;
Attributes ElementAttributes(const XmlPiece& piece);

}  // namespace orvane::host
