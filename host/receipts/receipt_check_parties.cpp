// The parties: the cashier.
#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {

void CheckCashier(const Document& document, Findings& findings) {
  const bool blank = document.cashier && IsBlank(*document.cashier);
  if (!document.cashier || blank) {
    Add(findings, Rule::kCashierGiven, 0, "CashierName",
        std::string(blank ? "empty" : "missing") +
            "; a register prints the cashier on every receipt");
  }
  CheckLength(document.cashier, kMostCashierCharacters, Rule::kCashierLength, 0, "CashierName",
              findings);
}

}  // namespace orvane::host
