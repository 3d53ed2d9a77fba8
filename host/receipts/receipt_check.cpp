// The receipt check: its rules table, what its files share, the document as a whole (its
// root and kind, the operation, the taxation system), and each concern's check in turn.
#include "host/receipts/receipt_check.h"

#include <algorithm>
#include <iterator>

#include "host/logs/visible_text.h"
#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// Turns a document's text into what was read from it, its totals and a list of findings.
// CheckDocument parses the text and stops early when it is not XML or its root does not fit; a
// receipt or correction then goes through the checks of parameters, correction, positions, units
// and payments. They share one findings list, so the order of the calls is the order of the
// findings. The same totals go to CheckPositions first and CheckPayments after, because payments
// are judged against the positions' sum. A finding holds only its rule; its severity is looked up
// in this table when the finding is printed.
constexpr RuleRow kRules[] = {
    {Rule::kWellFormed, Severity::kError, "well-formed", "the document is well-formed XML"},
    {Rule::kRoot, Severity::kError, "root", "the document's root is the one its operation sends"},
    {Rule::kNumberForm, Severity::kError, "number-form", "a number is digits with a dot"},
    {Rule::kMoneyDecimals, Severity::kError, "money-decimals", "money has at most two decimals"},
    {Rule::kQuantityDecimals, Severity::kWarning, "quantity-decimals",
     "a quantity has at most six decimals"},
    {Rule::kInRange, Severity::kError, "in-range", "a value lies within its range"},
    {Rule::kPositionComplete, Severity::kError, "position-complete",
     "a position carries every attribute it needs"},
    {Rule::kQuantityAboveZero, Severity::kError, "quantity-above-zero", "a quantity is above zero"},
    {Rule::kNotNegative, Severity::kError, "not-negative", "an amount is not negative"},
    {Rule::kAmountIsProduct, Severity::kError, "amount-is-product",
     "the amount is price \u00D7 quantity"},
    {Rule::kNonCashWithinTotal, Severity::kError, "non-cash-within-total",
     "the non-cash payments are within the total"},
    {Rule::kPaidInFull, Severity::kError, "paid-in-full", "the payments cover the total"},
    {Rule::kCashierGiven, Severity::kError, "cashier-given", "the cashier is named"},
    {Rule::kKnownOperation, Severity::kError, "known-operation",
     "the operation is one a register knows"},
    {Rule::kKnownVatRate, Severity::kError, "known-vat-rate",
     "the VAT rate is one a register knows"},
    {Rule::kKnownPaymentMethod, Severity::kError, "known-payment-method",
     "the payment method is one a register knows"},
    {Rule::kCurrentVatRate, Severity::kWarning, "current-vat-rate", "the VAT rate is in force"},
    {Rule::kKnownSubject, Severity::kWarning, "known-subject",
     "the subject of payment is one a register knows"},
    {Rule::kVatAmount, Severity::kWarning, "vat-amount", "the VAT amount agrees with the rate"},
    {Rule::kNameLength, Severity::kWarning, "name-length", "a position's name fits a register"},
    {Rule::kCashierLength, Severity::kWarning, "cashier-length",
     "the cashier's name fits a register"},
    {Rule::kMarkedWithCode, Severity::kWarning, "marked-with-code",
     "a marked good carries its code"},
    {Rule::kHasPosition, Severity::kWarning, "has-position", "the receipt has a position"},
    {Rule::kKnownTaxationSystem, Severity::kError, "known-taxation-system",
     "the taxation system is one a register knows"},
    {Rule::kTaxationSystemGiven, Severity::kWarning, "taxation-system-given",
     "the taxation system is given"},
    {Rule::kCorrectionGiven, Severity::kError, "correction-given",
     "a correction says what it corrects"},
    {Rule::kCorrectionType, Severity::kError, "correction-type",
     "the correction's type is one a register knows"},
    {Rule::kCorrectionDate, Severity::kError, "correction-date", "the correction's date is a date"},
    {Rule::kCorrectionNumber, Severity::kWarning, "correction-number",
     "the correction's order has a number"},
    {Rule::kDiscountAmount, Severity::kWarning, "discount-amount",
     "a discount agrees with the amounts"},
    {Rule::kRecordHeld, Severity::kError, "record-held", "the record is small enough to hold"},
    {Rule::kLinesWithoutDocument, Severity::kWarning, "lines-without-document",
     "every line of a document is under its header"},
    {Rule::kRecordUnended, Severity::kWarning, "record-unended",
     "the log does not end inside a record"},
    // The parties, the goods and their marks: the tax service, the data operator or the
    // marking system flags these later; no register refuses them.
    {Rule::kInnForm, Severity::kWarning, "inn-form", "an ИНН is 10 or 12 digits"},
    {Rule::kInnCheckDigits, Severity::kWarning, "inn-check-digits", "an ИНН's check digits hold"},
    {Rule::kCustomerContact, Severity::kWarning, "customer-contact",
     "the buyer's contact is a phone or an e-mail"},
    {Rule::kAgentVendorInn, Severity::kWarning, "agent-vendor-inn",
     "an agent's position gives the supplier's ИНН"},
    {Rule::kAgentVendorPhone, Severity::kWarning, "agent-vendor-phone",
     "a payment agent's position gives the supplier's phone"},
    {Rule::kKnownAgentKind, Severity::kWarning, "known-agent-kind",
     "the agent's kind is one a register knows"},
    {Rule::kMeasureGiven, Severity::kWarning, "measure-given",
     "a position gives its unit of quantity"},
    {Rule::kKnownMeasure, Severity::kWarning, "known-measure",
     "the unit of quantity is one a register knows"},
    {Rule::kMarkingBase64, Severity::kWarning, "marking-base64", "a marking code is Base64"},
    {Rule::kMarkingGtin, Severity::kWarning, "marking-gtin",
     "a marking code's GTIN check digit holds"},
    {Rule::kMarkingStructure, Severity::kWarning, "marking-structure",
     "a marking code has a known structure"},
    {Rule::kMarkedPiece, Severity::kWarning, "marked-piece",
     "a marked piece is sold one at a time"},
    {Rule::kFractionalQuantity, Severity::kWarning, "fractional-quantity",
     "a part of a pack is less than the whole"},
    {Rule::kCountryOfOrigin, Severity::kWarning, "country-of-origin",
     "the country of origin is a three-digit code"},
    {Rule::kCustomsDeclaration, Severity::kWarning, "customs-declaration",
     "the customs declaration fits its requisite"},
    {Rule::kExciseAmount, Severity::kWarning, "excise-amount", "the excise is money"},
    {Rule::kSimplifiedVatRate, Severity::kWarning, "simplified-vat-rate",
     "VAT 5 % and 7 % go with the simplified systems"},
    {Rule::kTaxationSystemInForce, Severity::kWarning, "taxation-system-in-force",
     "the taxation system is in force"},
};

// A page of findings names each rule in words, and a script by its name.
constexpr bool EveryRuleIsNamed() {
  // Runs while compiling, so a row added without its texts stops the build instead of printing a
  // blank name.
  for (const RuleRow& row : kRules) {
    // A row that leaves out its last members still compiles and holds empty views, which this test
    // catches.
    if (row.name.empty() || row.words.empty()) return false;
  }
  return true;
}
static_assert(EveryRuleIsNamed(), "each rule has its name for scripts and its words");

// Only the wording of a finding: the values accepted come from kOperations, so a change to one
// needs the same change to the other. It is phrased to follow both "is not" and "missing; a
// receipt is".
constexpr std::string_view kOperationsExpected =
    "1 income, 2 return of income, 3 expense or 4 return of expense";
// Wording only, like the operations' above: kTaxationSystems decides what is accepted. It follows
// both "give" and "is not", so it must read well after either.
constexpr std::string_view kTaxationSystemsExpected =
    "0 general, 1 simplified on income, 2 simplified on income less expenses, 3 imputed "
    "income, 4 agricultural or 5 patent";

// Unicode's white space: what a register prints of it is nothing to read.
bool IsWhiteSpace(char16_t unit) {
  // One UTF-16 unit is enough to decide, because Unicode has no white space outside the Basic
  // Multilingual Plane. U+200B, the zero-width space, lies just past the range ending at U+200A
  // and so counts as something to read.
  return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
         unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// Whether the text's first character past its ASCII white space is plainly none: a printable
// ASCII character, or one of two bytes other than U+0080..U+00BF (which hold U+0085 and
// U+00A0). Most names and cashiers are told by their first letter, without a conversion.
bool StartsWithPrintable(std::string_view text) {
  // The first byte that is not ASCII white space decides; nothing after it is looked at.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      // An ASCII byte equals its UTF-16 unit, so it can be tested without decoding.
      if (!IsWhiteSpace(byte)) return true;
      continue;
    }
    // Lead bytes 0xC3 to 0xDF start U+00C0 to U+07FF, where there is no white space: И is D0 98,
    // so the answer is true. 0xC2 may start U+00A0, and 0xE2 may start U+2003; for these false
    // means undecided, not blank.
    return byte >= 0xC3 && byte < 0xE0;
  }
  // Empty text, or ASCII white space alone, also ends as undecided, and IsBlank settles it by the
  // full conversion.
  return false;
}

// Gives at most one finding. The abolished system is tested last, so its value has to keep its row
// in kTaxationSystems: without the row it would be reported as unknown, an error, instead of as
// out of force, a warning.
void CheckTaxationSystem(const Written& system, Findings& findings) {
  if (!system) {
    Add(findings, Rule::kTaxationSystemGiven, 0, "TaxationSystem",
        "missing; only a register of a single system takes the receipt without it: give " +
            std::string(kTaxationSystemsExpected));
  } else if (FindRow(kTaxationSystems, system) == nullptr) {
    Add(findings, Rule::kKnownTaxationSystem, 0, "TaxationSystem",
        Quoted(*system) + " is not " + std::string(kTaxationSystemsExpected));
  } else if (*system == kAbolishedSystem) {
    Add(findings, Rule::kTaxationSystemInForce, 0, "TaxationSystem",
        "3 (imputed income) was abolished in 2021; the seller is now under another system "
        "(1 or 2 simplified, 5 patent)");
  }
}

// Every finding added directly here has position 0, as it concerns the receipt and not one of its
// positions.
void CheckParameters(const Document& document, Findings& findings) {
  CheckParties(document, findings);
  // One branch serves an absent operation and an unknown one; the text below tells them apart.
  if (FindRow(kOperations, document.operationType) == nullptr) {
    Add(findings, Rule::kKnownOperation, 0, "OperationType",
        (document.operationType ? Quoted(*document.operationType) + " is not"
                                : std::string("missing; a receipt is")) +
            " " + std::string(kOperationsExpected));
  }
  CheckTaxationSystem(document.taxationSystem, findings);
}

// Takes any root but Document for a check package, so the caller must first make sure that the
// root is a known one. A receipt and a correction share their root, and only the presence of
// CorrectionData separates them.
DocumentKind KindByRoot(const Document& document) {
  if (document.root == "Document") return DocumentKind::kText;
  return document.correction ? DocumentKind::kCorrection : DocumentKind::kReceipt;
}

// Two kinds map to CheckPackage, so a root that fits does not prove that an expected correction
// holds its data; CheckCorrection reports that.
std::string_view RootOf(DocumentKind kind) {
  return kind == DocumentKind::kText ? "Document" : "CheckPackage";
}

}  // namespace

// Cuts by code points before making the text visible, so no UTF-8 sequence is split and whatever
// VisibleText writes for a character does not count towards the limit. With most at 4, abcdef
// becomes abcd… (6 characters), the number being the full length.
std::string Shown(std::string_view written, size_t most) {
  const size_t characters = CodePointCount(written);
  if (characters <= most) return VisibleText(written);
  // substr counts bytes, so the limit in characters is first turned into a byte offset; Cyrillic
  // letters take two bytes each.
  return VisibleText(written.substr(0, CodePointOffset(written, most))) + "… (" +
         std::to_string(characters) + " characters)";
}

// The closing quote comes after the note on the length, when the text was cut.
std::string Quoted(std::string_view written, size_t most) {
  return "\"" + Shown(written, most) + "\"";
}

// Tries the cheap test first and converts to UTF-16 only when that cannot tell.
bool IsBlank(std::string_view text) {
  if (StartsWithPrintable(text)) return false;
  const std::u16string units = FromUtf8(text);
  // all_of is true over nothing, so empty text is blank.
  return std::all_of(units.begin(), units.end(), IsWhiteSpace);
}

// The attribute is copied because a Finding owns its strings and may outlive the view passed in;
// the text is moved.
void Add(Findings& findings, Rule rule, size_t position, std::string_view attribute,
         std::string text) {
  findings.push_back({rule, position, std::string(attribute), std::move(text)});
}

// Absent text counts as 0 characters and gives no finding, so a missing attribute is left to other
// rules. The limit itself is allowed: with most at 64, 64 characters pass and 65 do not.
void CheckLength(const Written& text, size_t most, Rule rule, size_t number,
                 std::string_view attribute, Findings& findings) {
  const size_t characters = text ? CodePointCount(*text) : 0;
  if (characters <= most) return;
  Add(findings, rule, number, attribute,
      std::to_string(characters) + " characters; a register prints at most " +
          std::to_string(most));
}

// Each Rule needs a row in kRules, because the search result is dereferenced without a comparison
// with the end. A new enumerator and its row belong in the same change.
const RuleRow& RowOf(Rule rule) {
  return *std::find_if(std::begin(kRules), std::end(kRules),
                       [rule](const RuleRow& row) { return row.rule == rule; });
}

CheckedDocument CheckDocument(std::string_view text, std::optional<DocumentKind> expected) {
  CheckedDocument checked;
  // A provisional kind, so that a document that does not parse or has an unknown root still
  // carries one.
  checked.kind = expected.value_or(DocumentKind::kReceipt);
  checked.reading = ReadDocument(text);
  Findings& findings = checked.findings;
  if (!checked.reading.problem.empty()) {
    Add(findings, Rule::kWellFormed, 0, "",
        "not XML (" + VisibleText(checked.reading.problem) + ")");
    // The totals stay empty and understood stays false, which tells the caller not to rely on the
    // document's contents.
    return checked;
  }
  const Document& document = checked.reading.document;
  const bool knownRoot = document.root == "CheckPackage" || document.root == "Document";
  // The root decides only when no kind was expected; an expected kind is never replaced by what
  // the document looks like.
  if (!expected && knownRoot) checked.kind = KindByRoot(document);
  // With kText expected, a CheckPackage root fails although it is a known one, and the finding
  // then names Document alone.
  const bool rootFits = expected ? document.root == RootOf(*expected) : knownRoot;
  if (!rootFits) {
    const std::string roots = expected ? "<" + std::string(RootOf(*expected)) + ">"
                                       : "<CheckPackage> or <Document>";
    // The root's name is the document's own text, so it is shortened and made visible like any
    // other quoted value.
    Add(findings, Rule::kRoot, 0, "",
        "the root is <" + Shown(document.root) + ">; a register expects " + roots);
    return checked;
  }
  checked.understood = true;
  // A text document is not checked beyond its root: it returns understood, without findings or
  // totals.
  if (checked.kind == DocumentKind::kText) return checked;
  CheckParameters(document, findings);
  // Chosen by the kind and not by whether the data is there, so that an expected correction
  // lacking CorrectionData is still reported.
  if (checked.kind == DocumentKind::kCorrection) CheckCorrection(document.correction, findings);
  CheckPositions(document, checked.totals, findings);
  CheckUnits(document, findings);
  CheckPayments(document.payments, checked.totals, findings);
  return checked;
}

// Parts that do not apply are left out: a finding on the whole document, with position 0 and no
// attribute, reads "record 4: not XML (…)".
std::string FindingLine(size_t record, const Finding& finding) {
  std::string line = "record " + std::to_string(record);
  if (finding.position > 0) line += ", position " + std::to_string(finding.position);
  if (!finding.attribute.empty()) line += ", " + finding.attribute;
  line += ": " + finding.text;
  // Only warnings are marked, so a line without a mark is an error.
  if (RowOf(finding.rule).severity == Severity::kWarning) line += " [warning]";
  return line;
}

}  // namespace orvane::host
