// The goods and marks: a marked position's code.
#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {

void CheckGoods(const Position& position, size_t number, Findings& findings) {
  if (position.subject == kMarkedWithCode && !position.markingCode) {
    Add(findings, Rule::kMarkedWithCode, number, "MarkingCode",
        "missing; subject 33 is goods marked with a code");
  }
}

}  // namespace orvane::host
