// What a register refuses in a document, as findings that say where, what is written and what
// a register expects. The rules are one table, each with its severity: a rule that public
// material does not confirm gives a warning, never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/receipts/receipt.h"

namespace orvane::host {

enum class Severity { kError, kWarning };

enum class Rule {
  kWellFormed,
  kRoot,
  kNumberForm,
  kMoneyDecimals,
  kQuantityDecimals,
  kInRange,
  kPositionComplete,
  kQuantityAboveZero,
  kNotNegative,
  kAmountIsProduct,
  kNonCashWithinTotal,
  kPaidInFull,
  kCashierGiven,
  kKnownOperation,
  kKnownVatRate,
  kKnownPaymentMethod,
  kCurrentVatRate,
  kKnownSubject,
  kVatAmount,
  kNameLength,
  kCashierLength,
  kMarkedWithCode,
  kHasPosition,
  kKnownTaxationSystem,
  kTaxationSystemGiven,
  kCorrectionGiven,
  kCorrectionType,
  kCorrectionDate,
  kCorrectionNumber,
  kDiscountAmount,
  kRecordHeld,
  kLinesWithoutDocument,
  kRecordUnended,
  kInnForm,
  kInnCheckDigits,
  kCustomerContact,
  kAgentVendorInn,
  kAgentVendorPhone,
  kKnownAgentKind,
  kMeasureGiven,
  kKnownMeasure,
  kMarkingBase64,
  kMarkingGtin,
  kMarkingStructure,
  kMarkedPiece,
  kFractionalQuantity,
  kCountryOfOrigin,
  kCustomsDeclaration,
  kExciseAmount,
  kSimplifiedVatRate,
  kTaxationSystemInForce,
};

struct RuleRow {
  Rule rule;
  Severity severity;
  std::string_view name;   // for scripts
  std::string_view words;  // for a person: "the amount is price × quantity"
};

const RuleRow& RowOf(Rule rule);

struct Finding {
  Rule rule;
  size_t position;        // from 1 among the fiscal strings; 0 for none
  std::string attribute;  // empty for the document as a whole
  std::string text;       // what is written and what a register expects, safe to print
};

// The sums of a receipt; each is known only when everything it adds up reads.
struct VatSum {
  std::string_view rate;  // a spelling of kVatRates
  int64_t kopecks;
};

struct Totals {
  std::optional<int64_t> total;    // the positions' amounts
  std::optional<int64_t> nonCash;  // all payments but cash
  std::optional<int64_t> cash;
  int64_t change = 0;              // what the cash pays back
  std::vector<VatSum> vat;         // by rate, in the order of kVatRates
};

struct CheckedDocument {
  DocumentKind kind;
  DocumentReading reading;
  bool understood = false;  // well-formed, with the root its kind has
  Totals totals;
  std::vector<Finding> findings;
  // Of the document's text, to know the document again from run to run; 0 for none read.
  uint64_t fingerprint = 0;
};

// Reads and checks a document. `expected` is the kind the log's record gives it; for a file
// on its own, none, and the root decides.
CheckedDocument CheckDocument(std::string_view text, std::optional<DocumentKind> expected);

// "record 4, position 2, AmountWithDiscount: 179.80 is not ...", a warning marked as one.
std::string FindingLine(size_t record, const Finding& finding);

}  // namespace orvane::host
