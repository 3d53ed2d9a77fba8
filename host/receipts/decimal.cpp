/*
 * Reads decimal text into scaled 64-bit integers, multiplies and taxes those integers exactly, and
 * writes them back as text. A reading fixes the scale once, so later steps work on whole units and
 * meet fractions only as division remainders. Signs are split off before digits are handled,
 * because a whole part of zero cannot carry one. Arithmetic that would overflow yields nothing
 * instead of a wrapped value, so callers must test the result. The functions share no mutable
 * state and can be called in any order.
 */
#include "host/receipts/decimal.h"

#include <algorithm>
#include <charconv>

namespace orvane::host {
namespace {

constexpr int64_t kMillion = 1'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^18 is the last power of ten that fits int64_t, and the index is not checked.
constexpr int64_t kPowersOfTen[] = {1,
                                    10,
                                    100,
                                    1'000,
                                    10'000,
                                    100'000,
                                    1'000'000,
                                    10'000'000,
                                    100'000'000,
                                    1'000'000'000,
                                    10'000'000'000,
                                    100'000'000'000,
                                    1'000'000'000'000,
                                    10'000'000'000'000,
                                    100'000'000'000'000,
                                    1'000'000'000'000'000,
                                    10'000'000'000'000'000,
                                    100'000'000'000'000'000,
                                    1'000'000'000'000'000'000};

// 10^exponent, for an exponent of a unit's decimals (0 to 18).
int64_t PowerOfTen(int exponent) { return kPowersOfTen[exponent]; }

// n / d rounded half away from zero, for d > 0.
int64_t DivideRounded(int64_t n, int64_t d) {
  const int64_t quotient = n / d;
  const int64_t remainder = n % d;
  // Division truncates toward zero and the remainder takes the sign of n, so each sign needs its
  // own test. For -15 / 10 the quotient is -1 and the remainder -5; 10 >= 10 moves the result to
  // -2.
  if (remainder >= 0 ? 2 * remainder >= d : -2 * remainder >= d) {
    return quotient + (n < 0 ? -1 : 1);
  }
  return quotient;
}

std::optional<int64_t> CheckedProduct(int64_t a, int64_t b) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

// The digits of a magnitude below 10^width, padded on the left with zeros to `width`, written
// at `out`; returns their end.
char* WritePaddedDigits(uint64_t value, int width, char* out) {
  for (int at = width - 1; at >= 0; --at, value /= 10) {
    out[at] = static_cast<char>('0' + value % 10);
  }
  return out + width;
}

std::string PaddedDigits(uint64_t value, int width) {
  std::string digits(static_cast<size_t>(width), '0');
  WritePaddedDigits(value, width, digits.data());
  return digits;
}

// The sign and the whole part of a number, written at `out`, which has room for 21 bytes;
// returns their end.
char* WriteWhole(bool negative, uint64_t whole, char* out) {
  if (negative) *out++ = '-';
  // 20 digits hold the largest uint64_t, so the conversion cannot run out of room.
  return std::to_chars(out, out + 20, whole).ptr;
}


// Magnitude and sign of a value read within ±most, so never INT64_MIN.
uint64_t Magnitude(int64_t value) {
  // Negating after the cast keeps the subtraction unsigned, where wrapping is defined.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

DecimalReading ReadDecimal(std::string_view text, int decimals, int64_t most) {
  DecimalReading reading;
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  const int64_t scale = PowerOfTen(decimals);
  const int64_t mostWhole = most / scale;
  bool beyond = false;
  int64_t whole = 0;
  const size_t wholeStart = at;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // Once the whole part is too large its digits are only passed over, which keeps `whole` from
    // overflowing while the rest of the text is still checked for form.
    if (beyond) continue;
    whole = whole * 10 + (text[at] - '0');
    beyond = whole > mostWhole;
  }
  // Text with no digit before the dot, such as "", "-" or ".5", stays kNotNumber.
  if (at == wholeStart) return reading;
  int64_t fraction = 0;
  bool roundUp = false;  // the first decimal beyond the unit is 5 or more
  if (at < text.size() && text[at] == '.') {
    const size_t fractionStart = ++at;
    int placesRead = 0;  // into the fraction, as far as the unit goes
    for (; at < text.size() && IsDigit(text[at]); ++at) {
      const int place = static_cast<int>(at - fractionStart) + 1;
      // Keeps the place of the last nonzero digit, so "1.500" counts one decimal.
      if (text[at] != '0') reading.decimals = place;
      if (place <= decimals) {
        fraction = fraction * 10 + (text[at] - '0');
        placesRead = place;
      }
      if (place == decimals + 1) roundUp = text[at] >= '5';
    }
    if (at == fractionStart) return reading;
    // Scales up a short fraction: "12.5" with two decimals gives 5 × 10 = 50, and a magnitude of
    // 1250.
    fraction *= PowerOfTen(decimals - placesRead);
  }
  if (at != text.size()) return reading;
  const bool tooPrecise = reading.decimals > decimals;
  // `most + 1` stands for any oversized whole part, whose real value was not kept. Rounding can
  // also cross the limit: money of 9999999999999.995 becomes one kopeck more than the most and is
  // reported as beyond range.
  const int64_t magnitude = beyond ? most + 1 : whole * scale + fraction + (tooPrecise && roundUp);
  if (magnitude > most) {
    reading.status = DecimalReading::Status::kBeyondRange;
    return reading;
  }
  reading.status =
      tooPrecise ? DecimalReading::Status::kTooPrecise : DecimalReading::Status::kNumber;
  reading.value = (negative ? -1 : 1) * magnitude;
  return reading;
}

char* WriteMoney(int64_t kopecks, char* out) {
  const uint64_t magnitude = Magnitude(kopecks);
  out = WriteWhole(kopecks < 0, magnitude / 100, out);
  *out++ = '.';
  return WritePaddedDigits(magnitude % 100, kMoneyDecimals, out);
}

char* WriteQuantity(int64_t millionths, char* out) {
  const uint64_t magnitude = Magnitude(millionths);
  out = WriteWhole(millionths < 0, magnitude / kMillion, out);
  // A whole quantity gets no dot. Otherwise 1'255'000 is first written as "1.255000" and then
  // loses its zeros; the nonzero fraction stops that trimming before the dot.
  if (const uint64_t fraction = magnitude % kMillion; fraction != 0) {
    *out++ = '.';
    out = WritePaddedDigits(fraction, kQuantityDecimals, out);
    while (out[-1] == '0') --out;
  }
  return out;
}

std::string FormatMoney(int64_t kopecks) {
  char text[kMostFormattedBytes];
  // The writer adds no terminating zero, so the string is built from the returned end.
  return std::string(text, WriteMoney(kopecks, text));
}

std::string FormatQuantity(int64_t millionths) {
  char text[kMostFormattedBytes];
  return std::string(text, WriteQuantity(millionths, text));
}

std::optional<int64_t> CheckedSum(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

// q × p / 10^6 with q = qh·10^6 + ql and p = ph·10^6 + pl: qh·p + ql·ph + ql·pl / 10^6,
// where only the last term has a remainder and ql·pl stays below 10^12.
std::optional<ExactProduct> QuantityTimesPriceExactly(int64_t millionths, int64_t kopecks) {
  const bool negative = (millionths < 0) != (kopecks < 0);
  const auto q = static_cast<int64_t>(Magnitude(millionths));
  const auto p = static_cast<int64_t>(Magnitude(kopecks));
  // Splitting both factors avoids forming the full product, which could overflow though the result
  // fits. For 1.5 × 179.85, `high` is 17'985, `middle` 0 and `low` 8'992'500'000, giving 26'977
  // kopecks and 500'000 millionths.
  const std::optional<int64_t> high = CheckedProduct(q / kMillion, p);
  const std::optional<int64_t> middle = CheckedProduct(q % kMillion, p / kMillion);
  if (!high || !middle) return std::nullopt;
  const int64_t low = (q % kMillion) * (p % kMillion);
  std::optional<int64_t> whole = CheckedSum(*high, *middle);
  if (whole) whole = CheckedSum(*whole, low / kMillion);
  if (!whole) return std::nullopt;
  const int64_t sign = negative ? -1 : 1;
  return ExactProduct{sign * *whole, sign * (low % kMillion)};
}

std::optional<int64_t> QuantityTimesPrice(int64_t millionths, int64_t kopecks) {
  const std::optional<ExactProduct> exact = QuantityTimesPriceExactly(millionths, kopecks);
  if (!exact) return std::nullopt;
  // Either part may be zero, so the sign is sought in both: minus half a kopeck has zero whole
  // kopecks.
  const int64_t away = exact->kopecks < 0 || exact->millionths < 0 ? -1 : 1;
  // Exactly half is not below the limit, so 26'977 kopecks and 500'000 millionths go on to become
  // 26'978.
  if (away * exact->millionths * 2 < kMillion) return exact->kopecks;
  return CheckedSum(exact->kopecks, away);
}

std::string FormatExactMoney(int64_t kopecks, int64_t parts, int partDigits) {
  const bool negative = kopecks < 0 || parts < 0;
  // Formatted without its sign, which is put in front at the end; otherwise 0 kopecks with
  // negative parts would lose it.
  std::string text = FormatMoney(static_cast<int64_t>(Magnitude(kopecks)));
  if (parts != 0) {
    std::string digits = PaddedDigits(Magnitude(parts), partDigits);
    // With 4 kopecks and 500'000 parts of six digits, "500000" shrinks to "5" and the text becomes
    // "0.045".
    digits.erase(digits.find_last_not_of('0') + 1);
    text += digits;
  }
  return (negative ? "-" : "") + text;
}

std::optional<int64_t> IncludedTax(int64_t kopecks, int64_t ratePercent) {
  const std::optional<int64_t> product = CheckedProduct(kopecks, ratePercent);
  if (!product) return std::nullopt;
  // For 100 kopecks at 20 percent, 2000 / 120 leaves 16 and remainder 80, which rounds to 17. The
  // rate must be above -100 to keep the divisor positive.
  return DivideRounded(*product, 100 + ratePercent);
}

}  // namespace orvane::host
