// The positions: what a register needs in each, its numbers, its rate and its codes.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {
namespace {

// CheckNumber files every finding on the number under this one rule, whether of form, decimals,
// range or sign, and ends a negative one's text with the second member. It also refuses a value
// with too many decimals instead of rounding it.
constexpr PrintedOnly kDiscount{Rule::kDiscountAmount,
                                "; a register prints it as a negative discount (a mark-up "
                                "belongs in the price)"};
constexpr PrintedOnly kVatAmount{Rule::kVatAmount,
                                 "; the tax inside an amount is never below 0"};

// A row that names its replacement is left out, so the list offers only rates still in force, in
// the table's order.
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
  // An empty string or a letter fails in from_chars, as does a number too big for int; "12a" stops
  // short of the end; "01" reads as 1 and falls to its leading zero.
  if (status != std::errc() || stop != end || subject[0] == '0') return false;
  // Both ends of a range count. from_chars takes a minus sign, so a negative code gets this far
  // and the ranges decide on it.
  return std::any_of(std::begin(kSubjectRanges), std::end(kSubjectRanges),
                     [code](const int* range) { return code >= range[0] && code <= range[1]; });
}

// The position's rate; `rate` is its row of kVatRates (null for none or an unknown one).
void CheckVatRate(const Position& position, const VatRate* rate, size_t number,
                  Findings& findings) {
  // A missing rate already has its kPositionComplete finding from CheckPosition.
  if (!position.vatRate) return;
  if (rate == nullptr) {
    Add(findings, Rule::kKnownVatRate, number, "VATRate",
        Quoted(*position.vatRate) + " is not a rate a register knows (" + RatesInForce() + ")");
  } else if (!rate->replacedBy.empty()) {
    Add(findings, Rule::kCurrentVatRate, number, "VATRate",
        std::string(rate->spelling) + " is no longer in force; the rate is " +
            std::string(rate->replacedBy));
  }
}

// VAT 5 % and 7 % exist only under the simplified systems; a missing or unknown system has a
// finding of its own.
void CheckSimplifiedRate(const VatRate* rate, const Written& system, size_t number,
                         Findings& findings) {
  // The row lookup must come before *system: it is null for a missing system, and reading an empty
  // optional is undefined. The finding below relies on the same test for the row's label.
  if (rate == nullptr || !OfSimplifiedSystemsOnly(*rate) ||
      FindRow(kTaxationSystems, system) == nullptr ||
      std::find(std::begin(kSimplifiedSystems), std::end(kSimplifiedSystems), *system) !=
          std::end(kSimplifiedSystems)) {
    return;
  }
  Add(findings, Rule::kSimplifiedVatRate, number, "VATRate",
      std::string(rate->spelling) + " is a rate of the simplified systems only (TaxationSystem 1 "
      "or 2), and the receipt's TaxationSystem is " + *system + " (" +
          std::string(FindRow(kTaxationSystems, system)->label) + ")");
}

// Only codes that are given are judged. CheckPosition reports a missing PaymentMethod; a missing
// CalculationSubject gets no finding from either.
void CheckCodes(const Position& position, size_t number, Findings& findings) {
  if (position.paymentMethod && FindRow(kPaymentMethods, position.paymentMethod) == nullptr) {
    Add(findings, Rule::kKnownPaymentMethod, number, "PaymentMethod",
        Quoted(*position.paymentMethod) + " is not one of 1 to 7 (4 for a full payment)");
  }
  if (position.subject && !IsKnownSubject(*position.subject)) {
    Add(findings, Rule::kKnownSubject, number, "CalculationSubject",
        Quoted(*position.subject) + " is not a subject this check knows (1 to 27, 30 to 33)");
  }
}

}  // namespace

// Returns the amount as read, whatever else is wrong with the position, and nothing when it is
// missing or unreadable; CheckPositions adds it to the total. No check ends the others, so one
// pass gathers all findings. The number counts from 1, since 0 marks a finding on the whole
// receipt.
std::optional<int64_t> CheckPosition(const Document& document, const Position& position,
                                     size_t number, Findings& findings) {
  // Presence alone is tested here; what a number says is left to CheckNumber, which is silent on
  // one not written.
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
  // An empty optional does not equal 0, so a quantity that failed to read gets no second finding.
  if (quantity == 0) {
    Add(findings, Rule::kQuantityAboveZero, number, "Quantity",
        Shown(*position.quantity.written) +
            " is not above 0; leave out a position that sells nothing");
  }
  const auto price = CheckNumber(position.price, kMoney, number, "PriceWithDiscount", findings);
  const auto amount =
      CheckNumber(position.amount, kMoney, number, "AmountWithDiscount", findings);
  // The result is dropped: the discount enters no sum, and only its form, range and sign matter.
  CheckNumber(position.discount, kMoney, number, "DiscountAmount", findings, &kDiscount);
  const auto vatAmount =
      CheckNumber(position.vatAmount, kMoney, number, "VATAmount", findings, &kVatAmount);
  // An empty optional is not above 0 either. CheckProduct dereferences the written text of all
  // three numbers, and a value from CheckNumber guarantees that text. Price and amount may be 0.
  if (quantity > 0 && price && amount) {
    CheckProduct(position, *quantity, *price, *amount, number, findings);
  }
  // Null for a missing or unknown rate; CheckSimplifiedRate and CheckVatAmount then return at
  // once, leaving CheckVatRate to report the unknown one.
  const VatRate* rate = FindRow(kVatRates, position.vatRate);
  CheckVatRate(position, rate, number, findings);
  CheckSimplifiedRate(rate, document.taxationSystem, number, findings);
  // With a percent of 20, an amount of 120.00 holds 120.00 × 20 / 120 = 20.00 of tax, and the tax
  // given must equal that to the kopeck.
  CheckVatAmount(rate, amount, vatAmount, number, findings);
  CheckCodes(position, number, findings);
  CheckGoods(position, number, findings);
  CheckAgent(document, position, number, findings);
  CheckLength(position.name, kMostNameCharacters, Rule::kNameLength, number, "Name", findings);
  return amount;
}

}  // namespace orvane::host
