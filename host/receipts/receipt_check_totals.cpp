// The payments and totals: the positions' amounts add up to the total and the tax by rate,
// and the payments cover the total, cash alone beyond it.
#include <initializer_list>
#include <iterator>

#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {
namespace {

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

}  // namespace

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
    const std::optional<int64_t> amount = CheckPosition(document, position, index + 1, findings);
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

}  // namespace orvane::host
