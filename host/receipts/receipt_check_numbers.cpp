// The numbers and money: how each is written and how far it reaches, an amount against its
// quantity and price, and the tax inside it.
#include <algorithm>
#include <iterator>

#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {
namespace {

// A product may differ from the amount by a kopeck, and by half a kopeck a unit: an
// application divides the amount by the quantity and rounds the unit price to kopecks.
constexpr int64_t kMillion = 1'000'000;
constexpr int64_t kLeastToleranceKopecks = 1;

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

}  // namespace

std::optional<int64_t> CheckNumber(const Number& number, const NumberKind& kind,
                                   size_t position, std::string_view attribute,
                                   Findings& findings, const PrintedOnly* printedOnly) {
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

void CheckVatAmount(const VatRate* rate, std::optional<int64_t> amount,
                    std::optional<int64_t> vatAmount, size_t number, Findings& findings) {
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

}  // namespace orvane::host
