// Exact decimal numbers as a receipt writes them: money in kopecks, quantities in millionths,
// both in 64-bit integers. Nothing here goes through binary floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::host {

// Decimal places a register keeps.
constexpr int kMoneyDecimals = 2;
constexpr int kQuantityDecimals = 6;
// The largest magnitude read, in the smallest unit: 13 whole digits for money, 8 for a
// quantity, beyond what a register's counters hold. Sums and products are checked past it.
constexpr int64_t kMostKopecks = 999'999'999'999'999;
constexpr int64_t kMostMillionths = 99'999'999'999'999;

struct DecimalReading {
  enum class Status {
    kNumber,         // value holds it
    kNotNumber,      // not digits with an optional sign and one dot between digits
    kTooPrecise,     // more significant decimals than the unit holds; value holds it
                     // rounded half away from zero to the unit
    kBeyondRange,    // a number, but larger than the most (however precise)
  };
  Status status = Status::kNotNumber;
  int64_t value = 0;  // in units of 10^-decimals
  int decimals = 0;   // significant decimals as written (trailing zeros do not count)
};

// Whether the text is decimal digits and nothing else (an empty one is).
bool AllDigits(std::string_view text);

// Reads "-12.50", "100", "0.000001". Any length of digits is read without overflow.
DecimalReading ReadDecimal(std::string_view text, int decimals, int64_t most);

// "179.80", "-0.05": kopecks with both decimals.
std::string FormatMoney(int64_t kopecks);
// "2", "0.5", "1.255": a quantity with no trailing zeros.
std::string FormatQuantity(int64_t millionths);
// The same written at `out`, which has room for kMostFormattedBytes: a sign, the 20 digits of
// a 64-bit magnitude, the dot and the decimals. They return the end of what they wrote.
constexpr size_t kMostFormattedBytes = 1 + 20 + 1 + kQuantityDecimals;
char* WriteMoney(int64_t kopecks, char* out);
char* WriteQuantity(int64_t millionths, char* out);

// Sums and products that stay within int64_t, or nothing.
std::optional<int64_t> CheckedSum(int64_t a, int64_t b);
// quantity × price in kopecks, rounded half away from zero.
std::optional<int64_t> QuantityTimesPrice(int64_t millionths, int64_t kopecks);

// A product of a quantity and a price as it is, before any rounding: whole kopecks and the
// millionths of a kopeck beyond them, both of the product's sign.
struct ExactProduct {
  int64_t kopecks = 0;
  int64_t millionths = 0;  // of a kopeck, |millionths| < 10^6
};
std::optional<ExactProduct> QuantityTimesPriceExactly(int64_t millionths, int64_t kopecks);

// "0.045", "99.99", "0.0075": kopecks and `parts` of a kopeck, a kopeck being 10^partDigits
// parts, as rubles with at least 2 decimals and no trailing zeros beyond them.
std::string FormatExactMoney(int64_t kopecks, int64_t parts, int partDigits);
// The tax inside an amount that includes it: amount × rate / (100 + rate), rounded half away
// from zero.
std::optional<int64_t> IncludedTax(int64_t kopecks, int64_t ratePercent);

}  // namespace orvane::host
