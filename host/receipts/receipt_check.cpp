#include "host/receipts/receipt_check.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "host/receipts/receipt_values.h"
#include "host/logs/visible_text.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr RuleRow kRules[] = {
    {Rule::kWellFormed, Severity::kError, "well-formed"},
    {Rule::kRoot, Severity::kError, "root"},
    {Rule::kNumberForm, Severity::kError, "number-form"},
    {Rule::kMoneyDecimals, Severity::kError, "money-decimals"},
    {Rule::kQuantityDecimals, Severity::kWarning, "quantity-decimals"},
    {Rule::kInRange, Severity::kError, "in-range"},
    {Rule::kPositionComplete, Severity::kError, "position-complete"},
    {Rule::kQuantityAboveZero, Severity::kError, "quantity-above-zero"},
    {Rule::kNotNegative, Severity::kError, "not-negative"},
    {Rule::kAmountIsProduct, Severity::kError, "amount-is-product"},
    {Rule::kNonCashWithinTotal, Severity::kError, "non-cash-within-total"},
    {Rule::kPaidInFull, Severity::kError, "paid-in-full"},
    {Rule::kCashierGiven, Severity::kError, "cashier-given"},
    {Rule::kKnownOperation, Severity::kError, "known-operation"},
    {Rule::kKnownVatRate, Severity::kError, "known-vat-rate"},
    {Rule::kKnownPaymentMethod, Severity::kError, "known-payment-method"},
    {Rule::kCurrentVatRate, Severity::kWarning, "current-vat-rate"},
    {Rule::kKnownSubject, Severity::kWarning, "known-subject"},
    {Rule::kVatAmount, Severity::kWarning, "vat-amount"},
    {Rule::kNameLength, Severity::kWarning, "name-length"},
    {Rule::kCashierLength, Severity::kWarning, "cashier-length"},
    {Rule::kMarkedWithCode, Severity::kWarning, "marked-with-code"},
    {Rule::kHasPosition, Severity::kWarning, "has-position"},
    {Rule::kKnownTaxationSystem, Severity::kError, "known-taxation-system"},
    {Rule::kTaxationSystemGiven, Severity::kWarning, "taxation-system-given"},
    {Rule::kCorrectionGiven, Severity::kError, "correction-given"},
    {Rule::kCorrectionType, Severity::kError, "correction-type"},
    {Rule::kCorrectionDate, Severity::kError, "correction-date"},
    {Rule::kCorrectionNumber, Severity::kWarning, "correction-number"},
    {Rule::kDiscountAmount, Severity::kWarning, "discount-amount"},
    {Rule::kRecordHeld, Severity::kError, "record-held"},
    {Rule::kLinesWithoutDocument, Severity::kWarning, "lines-without-document"},
    {Rule::kRecordUnended, Severity::kWarning, "record-unended"},
};

// A product may differ from the amount by a kopeck, and by half a kopeck a unit: an
// application divides the amount by the quantity and rounds the unit price to kopecks.
constexpr int64_t kMillion = 1'000'000;
constexpr int64_t kLeastToleranceKopecks = 1;
// A written value is quoted whole up to this many characters.
constexpr size_t kMostQuotedCharacters = 40;
constexpr std::string_view kOperationsExpected =
    "1 income, 2 return of income, 3 expense or 4 return of expense";
constexpr std::string_view kTaxationSystemsExpected =
    "0 general, 1 simplified on income, 2 simplified on income less expenses, 3 imputed "
    "income, 4 agricultural or 5 patent";
constexpr std::string_view kCorrectionTypesExpected =
    "0 (on its own initiative) or 1 (by an order of the tax authority)";

using Findings = std::vector<Finding>;

// How a kind of number is written and how far it reaches.
struct NumberKind {
  int decimals;
  int64_t most;
  Rule decimalsRule;
  const char* noun;
  std::string (*format)(int64_t);
};

constexpr NumberKind kMoney{kMoneyDecimals, kMostKopecks, Rule::kMoneyDecimals, "money",
                            FormatMoney};
// Money a register prints only (DiscountAmount) or checks only to warn (VATAmount): each
// fault of it is a warning under the attribute's own rule, a negative value too.
struct PrintedOnly {
  Rule rule;
  const char* negative;  // what a negative value means and how to mend it
};
constexpr PrintedOnly kDiscount{Rule::kDiscountAmount,
                                "; a register prints it as a negative discount (a mark-up "
                                "belongs in the price)"};
constexpr PrintedOnly kVatAmount{Rule::kVatAmount,
                                 "; the tax inside an amount is never below 0"};
constexpr NumberKind kQuantity{kQuantityDecimals, kMostMillionths, Rule::kQuantityDecimals,
                               "a quantity", FormatQuantity};

// A written value made safe to print; a very long one cut, with its length.
std::string Shown(std::string_view written) {
  const size_t characters = CodePointCount(written);
  if (characters <= kMostQuotedCharacters) return VisibleText(written);
  return VisibleText(written.substr(0, CodePointOffset(written, kMostQuotedCharacters))) +
         "… (" + std::to_string(characters) + " characters)";
}

std::string Quoted(std::string_view written) { return "\"" + Shown(written) + "\""; }

// Unicode's white space: what a register prints of it is nothing to read.
bool IsWhiteSpace(char16_t unit) {
  return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
         unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// Whether the text's first character past its ASCII white space is plainly none: a printable
// ASCII character, or one of two bytes other than U+0080..U+00BF (which hold U+0085 and
// U+00A0). Most names and cashiers are told by their first letter, without a conversion.
bool StartsWithPrintable(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (!IsWhiteSpace(byte)) return true;
      continue;
    }
    return byte >= 0xC3 && byte < 0xE0;
  }
  return false;
}

// Empty, or white space only, of any kind.
bool IsBlank(std::string_view text) {
  if (StartsWithPrintable(text)) return false;
  const std::u16string units = FromUtf8(text);
  return std::all_of(units.begin(), units.end(), IsWhiteSpace);
}

// The number a locale's formatting most likely meant: no group separators (space, no-break
// space, narrow no-break space), a comma for the dot.
std::string Unlocalized(std::string_view written) {
  constexpr std::string_view kSeparators[] = {" ", "\u00A0", "\u202F"};
  std::string plain;
  for (size_t at = 0; at < written.size();) {
    const auto separator =
        std::find_if(std::begin(kSeparators), std::end(kSeparators),
                     [&](std::string_view s) { return written.substr(at, s.size()) == s; });
    if (separator != std::end(kSeparators)) {
      at += separator->size();
      continue;
    }
    plain += written[at] == ',' ? '.' : written[at];
    ++at;
  }
  return plain;
}

void Add(Findings& findings, Rule rule, size_t position, std::string_view attribute,
         std::string text) {
  findings.push_back({rule, position, std::string(attribute), std::move(text)});
}

// Faults in how a number is written; its value when it reads (a quantity too precise, as a
// register rounds it) and is not negative. `printedOnly`: each fault is a warning of its rule.
std::optional<int64_t> CheckNumber(const Number& number, const NumberKind& kind,
                                   size_t position, std::string_view attribute,
                                   Findings& findings, const PrintedOnly* printedOnly = nullptr) {
  if (!number.written) return std::nullopt;
  const std::string& written = *number.written;
  const auto add = [&](Rule rule, std::string text) {
    Add(findings, printedOnly ? printedOnly->rule : rule, position, attribute, std::move(text));
  };
  switch (number.reading.status) {
    case DecimalReading::Status::kNumber:
      break;
    case DecimalReading::Status::kNotNumber: {
      const std::string plain = Unlocalized(written);
      const bool mendable =
          ReadDecimal(plain, kind.decimals, kind.most).status == DecimalReading::Status::kNumber;
      add(Rule::kNumberForm, Quoted(written) + " is not a number" +
              (mendable ? "; write " + plain + " (digits and a dot)"
                        : " (digits and a dot, such as 1234.50)"));
      return std::nullopt;
    }
    case DecimalReading::Status::kTooPrecise: {
      const bool rounds = RowOf(kind.decimalsRule).severity == Severity::kWarning && !printedOnly;
      add(kind.decimalsRule,
          Shown(written) + " has " + std::to_string(number.reading.decimals) + " decimals; " +
              kind.noun + " has at most " + std::to_string(kind.decimals) +
              (rounds ? " (a register may round it to " + kind.format(number.reading.value) + ")"
                      : ""));
      if (!rounds) return std::nullopt;
      break;
    }
    case DecimalReading::Status::kBeyondRange:
      add(Rule::kInRange, Shown(written) + " is beyond a register's range (at most " +
                              kind.format(kind.most) + ")");
      return std::nullopt;
  }
  if (number.reading.value < 0) {
    add(Rule::kNotNegative,
        Shown(written) + " is negative" +
            (printedOnly ? printedOnly->negative
                         : "; a return is a receipt of OperationType 2 with the amounts sold"));
    return std::nullopt;
  }
  return number.reading.value;
}

std::string RatesInForce() {
  std::string list;
  for (const VatRate& rate : kVatRates) {
    if (!rate.replacedBy.empty()) continue;
    if (!list.empty()) list += ", ";
    list += rate.spelling;
  }
  return list;
}

// A code as written: digits without a leading zero, within one of the ranges.
bool IsKnownSubject(const std::string& subject) {
  int code = 0;
  const char* end = subject.data() + subject.size();
  const auto [stop, status] = std::from_chars(subject.data(), end, code);
  if (status != std::errc() || stop != end || subject[0] == '0') return false;
  return std::any_of(std::begin(kSubjectRanges), std::end(kSubjectRanges),
                     [code](const int* range) { return code >= range[0] && code <= range[1]; });
}

void CheckVatRate(const Position& position, size_t number, Findings& findings) {
  if (!position.vatRate) return;
  const VatRate* rate = FindRow(kVatRates, position.vatRate);
  if (rate == nullptr) {
    Add(findings, Rule::kKnownVatRate, number, "VATRate",
        Quoted(*position.vatRate) + " is not a rate a register knows (" + RatesInForce() + ")");
  } else if (!rate->replacedBy.empty()) {
    Add(findings, Rule::kCurrentVatRate, number, "VATRate",
        std::string(rate->spelling) + " is no longer in force; the rate is " +
            std::string(rate->replacedBy));
  }
}

void CheckVatAmount(const Position& position, std::optional<int64_t> amount,
                    std::optional<int64_t> vatAmount, size_t number, Findings& findings) {
  const VatRate* rate = FindRow(kVatRates, position.vatRate);
  if (rate == nullptr || rate->percent < 0 || !amount || !vatAmount) return;
  const std::optional<int64_t> expected = IncludedTax(*amount, rate->percent);
  if (!expected || *expected == *vatAmount) return;
  Add(findings, Rule::kVatAmount, number, "VATAmount",
      FormatMoney(*vatAmount) + " is not " + FormatMoney(*amount) + " × " +
          std::to_string(rate->percent) + " / " + std::to_string(100 + rate->percent) + " = " +
          FormatMoney(*expected));
}

// |amount − quantity × price| ≤ max(0.01, quantity × 0.005), against the exact product.
// The tolerance is counted in ten-millionths of a kopeck, where quantity × 0.005 is whole.
void CheckProduct(const Position& position, int64_t quantity, int64_t price, int64_t amount,
                  size_t number, Findings& findings) {
  constexpr int64_t kParts = 10 * kMillion;  // of a kopeck
  // Written out only for a finding: most positions have none.
  const auto product = [&] {
    return Shown(*position.quantity.written) + " × " + Shown(*position.price.written);
  };
  const std::optional<ExactProduct> exact = QuantityTimesPriceExactly(quantity, price);
  if (!exact || exact->kopecks > kMostKopecks) {
    Add(findings, Rule::kInRange, number, "AmountWithDiscount",
        product() + " is beyond a register's range (at most " + FormatMoney(kMostKopecks) + ")");
    return;
  }
  // The product is K + m/10^6 kopecks, 0 ≤ m < 10^6; the amount is off by offK + offM/10^6.
  const int64_t kopecks = exact->kopecks;
  const int64_t millionths = exact->millionths;
  const bool above = amount >= kopecks + (millionths > 0);
  const int64_t offK = above ? amount - kopecks - (millionths > 0) : kopecks - amount;
  const int64_t offM = above ? (millionths > 0 ? kMillion - millionths : 0) : millionths;
  // quantity × 5 parts: at most 5·10^14, 5·10^7 kopecks.
  const int64_t tolerance = std::max(kLeastToleranceKopecks * kParts, quantity * 5);
  if (offK <= tolerance / kParts && offK * kParts + offM * 10 <= tolerance) return;
  Add(findings, Rule::kAmountIsProduct, number, "AmountWithDiscount",
      Shown(*position.amount.written) + " is not " + product() + " = " +
          FormatExactMoney(kopecks, millionths, 6) + " (off by " +
          FormatExactMoney(offK, offM, 6) + "; a register allows " +
          FormatExactMoney(tolerance / kParts, tolerance % kParts, 7) + ")");
}

void CheckCodes(const Position& position, size_t number, Findings& findings) {
  if (position.paymentMethod && FindRow(kPaymentMethods, position.paymentMethod) == nullptr) {
    Add(findings, Rule::kKnownPaymentMethod, number, "PaymentMethod",
        Quoted(*position.paymentMethod) + " is not one of 1 to 7 (4 for a full payment)");
  }
  if (position.subject && !IsKnownSubject(*position.subject)) {
    Add(findings, Rule::kKnownSubject, number, "CalculationSubject",
        Quoted(*position.subject) + " is not a subject this check knows (1 to 27, 30 to 33)");
  }
  if (position.subject == kMarkedWithCode && !position.hasMarkingCode) {
    Add(findings, Rule::kMarkedWithCode, number, "MarkingCode",
        "missing; subject 33 is goods marked with a code");
  }
}

void CheckLength(const Written& text, size_t most, Rule rule, size_t number,
                 std::string_view attribute, Findings& findings) {
  const size_t characters = text ? CodePointCount(*text) : 0;
  if (characters <= most) return;
  Add(findings, rule, number, attribute,
      std::to_string(characters) + " characters; a register prints at most " +
          std::to_string(most));
}

// A position's own faults; its amount when it reads.
std::optional<int64_t> CheckPosition(const Position& position, size_t number,
                                     Findings& findings) {
  const std::pair<std::string_view, bool> required[] = {
      {"Name", position.name.has_value()},
      {"Quantity", position.quantity.written.has_value()},
      {"PriceWithDiscount", position.price.written.has_value()},
      {"AmountWithDiscount", position.amount.written.has_value()},
      {"VATRate", position.vatRate.has_value()},
      {"PaymentMethod", position.paymentMethod.has_value()},
  };
  for (const auto& [attribute, given] : required) {
    if (!given) {
      Add(findings, Rule::kPositionComplete, number, attribute,
          "missing; a register needs it in every position" +
              std::string(attribute == "PaymentMethod" ? " (4 for a full payment)" : ""));
    }
  }
  if (position.name && IsBlank(*position.name)) {
    Add(findings, Rule::kPositionComplete, number, "Name",
        "empty; a register prints the name of every position");
  }
  const std::optional<int64_t> quantity =
      CheckNumber(position.quantity, kQuantity, number, "Quantity", findings);
  if (quantity == 0) {
    Add(findings, Rule::kQuantityAboveZero, number, "Quantity",
        Shown(*position.quantity.written) +
            " is not above 0; leave out a position that sells nothing");
  }
  const auto price = CheckNumber(position.price, kMoney, number, "PriceWithDiscount", findings);
  const auto amount =
      CheckNumber(position.amount, kMoney, number, "AmountWithDiscount", findings);
  CheckNumber(position.discount, kMoney, number, "DiscountAmount", findings, &kDiscount);
  const auto vatAmount =
      CheckNumber(position.vatAmount, kMoney, number, "VATAmount", findings, &kVatAmount);
  if (quantity > 0 && price && amount) {
    CheckProduct(position, *quantity, *price, *amount, number, findings);
  }
  CheckVatRate(position, number, findings);
  CheckVatAmount(position, amount, vatAmount, number, findings);
  CheckCodes(position, number, findings);
  CheckLength(position.name, kMostNameCharacters, Rule::kNameLength, number, "Name", findings);
  return amount;
}

void CheckTaxationSystem(const Written& system, Findings& findings) {
  if (!system) {
    Add(findings, Rule::kTaxationSystemGiven, 0, "TaxationSystem",
        "missing; only a register of a single system takes the receipt without it: give " +
            std::string(kTaxationSystemsExpected));
  } else if (FindRow(kTaxationSystems, system) == nullptr) {
    Add(findings, Rule::kKnownTaxationSystem, 0, "TaxationSystem",
        Quoted(*system) + " is not " + std::string(kTaxationSystemsExpected));
  }
}

void CheckParameters(const Document& document, Findings& findings) {
  const bool blank = document.cashier && IsBlank(*document.cashier);
  if (!document.cashier || blank) {
    Add(findings, Rule::kCashierGiven, 0, "CashierName",
        std::string(blank ? "empty" : "missing") +
            "; a register prints the cashier on every receipt");
  }
  CheckLength(document.cashier, kMostCashierCharacters, Rule::kCashierLength, 0, "CashierName",
              findings);
  if (FindRow(kOperations, document.operationType) == nullptr) {
    Add(findings, Rule::kKnownOperation, 0, "OperationType",
        (document.operationType ? Quoted(*document.operationType) + " is not"
                                : std::string("missing; a receipt is")) +
            " " + std::string(kOperationsExpected));
  }
  CheckTaxationSystem(document.taxationSystem, findings);
}

// A date as a correction's Date would have it, from what an application more likely wrote:
// 15.01.2025 (with a time or without), 2025-01-15.
std::string DateMended(const std::string& written) {
  if (written.size() >= 10 && written[2] == '.' && written[5] == '.') {
    const std::string time = written.size() == 19 ? written.substr(11) : "00:00:00";
    const std::string date = written.substr(6, 4) + "-" + written.substr(3, 2) + "-" +
                             written.substr(0, 2) + "T" + time;
    if (ReadDateTime(date)) return date;
  }
  if (written.size() == 10 && ReadDateTime(written + "T00:00:00")) return written + "T00:00:00";
  return {};
}

void CheckCorrectionDate(const Written& date, Findings& findings) {
  constexpr std::string_view kForm = "yyyy-MM-ddTHH:mm:ss";
  if (!date) {
    Add(findings, Rule::kCorrectionDate, 0, "CorrectionData.Date",
        "missing; a correction gives the date of the settlement it corrects, written " +
            std::string(kForm));
  } else if (!ReadDateTime(*date)) {
    const std::string mended = DateMended(*date);
    Add(findings, Rule::kCorrectionDate, 0, "CorrectionData.Date",
        Quoted(*date) + " is not a date written " + std::string(kForm) +
            (mended.empty() ? " (such as 2025-01-15T00:00:00)" : "; write " + mended));
  }
}

// A correction receipt's data: on whose initiative, the date corrected, an order's number.
void CheckCorrection(const std::optional<CorrectionData>& correction, Findings& findings) {
  if (!correction) {
    Add(findings, Rule::kCorrectionGiven, 0, "CorrectionData",
        "missing; a correction receipt holds it in Parameters, with its Type, " +
            std::string(kCorrectionTypesExpected) + ", and the Date of the settlement corrected");
    return;
  }
  if (!correction->type) {
    Add(findings, Rule::kCorrectionType, 0, "CorrectionData.Type",
        "missing; a correction is " + std::string(kCorrectionTypesExpected));
  } else if (FindRow(kCorrectionTypes, correction->type) == nullptr) {
    Add(findings, Rule::kCorrectionType, 0, "CorrectionData.Type",
        Quoted(*correction->type) + " is not " + std::string(kCorrectionTypesExpected));
  }
  CheckCorrectionDate(correction->date, findings);
  if (correction->type == std::string_view("1") && !correction->number) {
    Add(findings, Rule::kCorrectionNumber, 0, "CorrectionData.Number",
        "missing; a correction by an order gives the order's number");
  }
}

// The sum of payments that all read; none when one does not.
std::optional<int64_t> PaymentsSum(std::initializer_list<std::optional<int64_t>> payments) {
  int64_t sum = 0;
  for (const std::optional<int64_t>& payment : payments) {
    if (!payment) return std::nullopt;
    sum += *payment;  // each within kMostKopecks: no overflow
  }
  return sum;
}

std::optional<int64_t> CheckPayment(const Number& payment, std::string_view attribute,
                                    Findings& findings) {
  if (!payment.written) return 0;
  return CheckNumber(payment, kMoney, 0, attribute, findings);
}

void CheckPayments(const Payments& payments, Totals& totals, Findings& findings) {
  totals.cash = CheckPayment(payments.cash, "Cash", findings);
  totals.nonCash = PaymentsSum({CheckPayment(payments.electronic, "ElectronicPayment", findings),
                                CheckPayment(payments.prepayment, "PrePayment", findings),
                                CheckPayment(payments.postpayment, "PostPayment", findings),
                                CheckPayment(payments.barter, "Barter", findings)});
  if (!totals.total || !totals.nonCash) return;
  const int64_t total = *totals.total;
  if (*totals.nonCash > total) {
    Add(findings, Rule::kNonCashWithinTotal, 0, "Payments",
        "ElectronicPayment + PrePayment + PostPayment + Barter = " +
            FormatMoney(*totals.nonCash) + " is above the total " + FormatMoney(total) +
            " (by " + FormatMoney(*totals.nonCash - total) + "); only Cash may exceed it");
    return;
  }
  if (!totals.cash) return;
  const int64_t due = total - *totals.nonCash;
  if (*totals.cash < due) {
    Add(findings, Rule::kPaidInFull, 0, "Payments",
        FormatMoney(*totals.cash + *totals.nonCash) + " in all is short of the total " +
            FormatMoney(total) + " (by " + FormatMoney(due - *totals.cash) + ")");
  } else {
    totals.change = *totals.cash - due;
  }
}

// The positions, the total and the tax by rate.
void CheckPositions(const Document& document, Totals& totals, Findings& findings) {
  if (document.positions.empty()) {
    Add(findings, Rule::kHasPosition, 0, "Positions",
        "no FiscalString; a receipt sells at least one position");
  }
  // Each amount is within the range, so is the total so far: their sum cannot overflow.
  int64_t total = 0;
  bool allRead = true;
  bool beyond = false;  // the amounts add up to more than a register counts
  std::vector<std::optional<int64_t>> vat(std::size(kVatRates));
  for (size_t index = 0; index < document.positions.size(); ++index) {
    const Position& position = document.positions[index];
    const std::optional<int64_t> amount = CheckPosition(position, index + 1, findings);
    allRead = allRead && amount;
    if (!amount || beyond) continue;
    beyond = total + *amount > kMostKopecks;
    if (beyond) continue;
    total += *amount;
    const VatRate* rate = FindRow(kVatRates, position.vatRate);
    if (rate == nullptr) continue;
    // Each tax is at most its amount, so the sums stay within the total.
    const int64_t tax = rate->percent <= 0 ? *amount : *IncludedTax(*amount, rate->percent);
    std::optional<int64_t>& sum = vat[static_cast<size_t>(rate - std::begin(kVatRates))];
    sum = sum.value_or(0) + tax;
  }
  if (beyond) {
    Add(findings, Rule::kInRange, 0, "Positions",
        "the amounts add up to more than a register's range (at most " +
            FormatMoney(kMostKopecks) + ")");
  }
  if (!allRead || beyond) return;
  totals.total = total;
  for (size_t index = 0; index < vat.size(); ++index) {
    if (vat[index]) totals.vat.push_back({kVatRates[index].spelling, *vat[index]});
  }
}

DocumentKind KindByRoot(const Document& document) {
  if (document.root == "Document") return DocumentKind::kText;
  return document.correction ? DocumentKind::kCorrection : DocumentKind::kReceipt;
}

std::string_view RootOf(DocumentKind kind) {
  return kind == DocumentKind::kText ? "Document" : "CheckPackage";
}

}  // namespace

const RuleRow& RowOf(Rule rule) {
  return *std::find_if(std::begin(kRules), std::end(kRules),
                       [rule](const RuleRow& row) { return row.rule == rule; });
}

CheckedDocument CheckDocument(std::string_view text, std::optional<DocumentKind> expected) {
  CheckedDocument checked;
  checked.kind = expected.value_or(DocumentKind::kReceipt);
  checked.reading = ReadDocument(text);
  Findings& findings = checked.findings;
  if (!checked.reading.problem.empty()) {
    Add(findings, Rule::kWellFormed, 0, "",
        "not XML (" + VisibleText(checked.reading.problem) + ")");
    return checked;
  }
  const Document& document = checked.reading.document;
  const bool knownRoot = document.root == "CheckPackage" || document.root == "Document";
  if (!expected && knownRoot) checked.kind = KindByRoot(document);
  const bool rootFits = expected ? document.root == RootOf(*expected) : knownRoot;
  if (!rootFits) {
    const std::string roots = expected ? "<" + std::string(RootOf(*expected)) + ">"
                                       : "<CheckPackage> or <Document>";
    Add(findings, Rule::kRoot, 0, "",
        "the root is <" + Shown(document.root) + ">; a register expects " + roots);
    return checked;
  }
  checked.understood = true;
  if (checked.kind == DocumentKind::kText) return checked;
  CheckParameters(document, findings);
  if (checked.kind == DocumentKind::kCorrection) CheckCorrection(document.correction, findings);
  CheckPositions(document, checked.totals, findings);
  CheckPayments(document.payments, checked.totals, findings);
  return checked;
}

std::string FindingLine(size_t record, const Finding& finding) {
  std::string line = "record " + std::to_string(record);
  if (finding.position > 0) line += ", position " + std::to_string(finding.position);
  if (!finding.attribute.empty()) line += ", " + finding.attribute;
  line += ": " + finding.text;
  if (RowOf(finding.rule).severity == Severity::kWarning) line += " [warning]";
  return line;
}

}  // namespace orvane::host
