// What the files of the receipt check share: how a finding is added and how it quotes what is
// written, and the check of each concern, which CheckDocument calls in turn. Each concern's
// rules have their rows in the one table of receipt_check.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/receipts/decimal.h"
#include "host/receipts/receipt.h"
#include "host/receipts/receipt_check.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {

using Findings = std::vector<Finding>;

void Add(Findings& findings, Rule rule, size_t position, std::string_view attribute,
         std::string text);

// A written value is quoted whole up to this many characters.
constexpr size_t kMostQuotedCharacters = 40;

// A written value made safe to print; a very long one cut, with its length.
std::string Shown(std::string_view written, size_t most = kMostQuotedCharacters);
std::string Quoted(std::string_view written, size_t most = kMostQuotedCharacters);
// Empty, or white space only, of any kind.
bool IsBlank(std::string_view text);
// A text of more characters than a register prints whole.
void CheckLength(const Written& text, size_t most, Rule rule, size_t number,
                 std::string_view attribute, Findings& findings);

// The numbers and money (receipt_check_numbers.cpp).

// How a kind of number is written and how far it reaches.
struct NumberKind {
  int decimals;
  int64_t most;
  Rule decimalsRule;
  const char* noun;
  std::string (*format)(int64_t);
};

inline constexpr NumberKind kMoney{kMoneyDecimals, kMostKopecks, Rule::kMoneyDecimals, "money",
                                   FormatMoney};
inline constexpr NumberKind kQuantity{kQuantityDecimals, kMostMillionths, Rule::kQuantityDecimals,
                                      "a quantity", FormatQuantity};

// Money a register prints only (DiscountAmount) or checks only to warn (VATAmount): each
// fault of it is a warning under the attribute's own rule, a negative value too.
struct PrintedOnly {
  Rule rule;
  const char* negative;  // what a negative value means and how to mend it
};

// Faults in how a number is written; its value when it reads (a quantity too precise, as a
// register rounds it) and is not negative. `printedOnly`: each fault is a warning of its rule.
std::optional<int64_t> CheckNumber(const Number& number, const NumberKind& kind, size_t position,
                                   std::string_view attribute, Findings& findings,
                                   const PrintedOnly* printedOnly = nullptr);
// The amount against quantity × price.
void CheckProduct(const Position& position, int64_t quantity, int64_t price, int64_t amount,
                  size_t number, Findings& findings);
// VATAmount against the tax inside the amount at the position's rate (its row of kVatRates,
// null for none or an unknown one).
void CheckVatAmount(const VatRate* rate, std::optional<int64_t> amount,
                    std::optional<int64_t> vatAmount, size_t number, Findings& findings);

// The positions (receipt_check_positions.cpp): a position's own faults, among those of the
// receipt it is in; its amount when it reads.
std::optional<int64_t> CheckPosition(const Document& document, const Position& position,
                                     size_t number, Findings& findings);

// The payments and totals (receipt_check_totals.cpp): the positions, the total and the tax by
// rate; then the payments against the total, and the change.
void CheckPositions(const Document& document, Totals& totals, Findings& findings);
void CheckPayments(const Payments& payments, Totals& totals, Findings& findings);

// The parties (receipt_check_parties.cpp): the cashier, the buyer, the receipt's supplier;
// and a position's supplier and agent.
void CheckParties(const Document& document, Findings& findings);
void CheckAgent(const Document& document, const Position& position, size_t number,
                Findings& findings);

// The goods and marks (receipt_check_goods.cpp): a position's unit, mark, part of a pack,
// origin and excise; and the receipt's positions without a unit.
void CheckGoods(const Position& position, size_t number, Findings& findings);
void CheckUnits(const Document& document, Findings& findings);

// The correction (receipt_check_correction.cpp): a correction receipt's data.
void CheckCorrection(const std::optional<CorrectionData>& correction, Findings& findings);

}  // namespace orvane::host
