// Money and quantities read exactly, however they are written, and rounded as a register
// rounds.
#include "host/receipts/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::host {
namespace {

using Status = DecimalReading::Status;

// Tables of decimal text and of integer amounts go through the reading, multiplying, tax and
// formatting functions, and each result is compared with a value worked out by hand. Amounts
// travel as scaled int64_t values, kopecks for money and millionths for quantities, so no expected
// value depends on floating point. Products are tested in two forms, rounded to a kopeck and kept
// whole. Results outside the range must come back as a status or an empty optional.
struct ReadCase {
  std::string text;
  int decimals;
  Status status;
  int64_t value;
};

TEST(Decimal, ReadsAsWrittenOrSaysWhyNot) {
  // Far more digits than int64_t holds, so the range has to be noticed while reading. With an "x"
  // at the end the same digits are not a number, so the form of the whole text counts before its
  // size.
  const std::string hundredsOfDigits(300, '9');
  const ReadCase cases[] = {
      {"301.11", 2, Status::kNumber, 30111},
      {"100", 2, Status::kNumber, 10000},
      {"15.250", 2, Status::kNumber, 1525},  // trailing zeros are no more decimals
      {"-0.05", 2, Status::kNumber, -5},
      {"0.000001", 6, Status::kNumber, 1},
      {"9999999999999.99", 2, Status::kNumber, kMostKopecks},
      {"10000000000000", 2, Status::kBeyondRange, 0},
      {hundredsOfDigits, 2, Status::kBeyondRange, 0},
      {hundredsOfDigits + ".5", 6, Status::kBeyondRange, 0},
      {"0." + hundredsOfDigits, 2, Status::kTooPrecise, 100},  // rounded as a register may
      {"0." + std::string(300, '0'), 2, Status::kNumber, 0},
      {"10.555", 2, Status::kTooPrecise, 1056},
      {"-10.554", 2, Status::kTooPrecise, -1055},
      {"1.0000001", 6, Status::kTooPrecise, 1'000'000},
      {"9999999999999.995", 2, Status::kBeyondRange, 0},  // rounds past the most
      {"1 234,50", 2, Status::kNotNumber, 0},
      {"12,5", 2, Status::kNotNumber, 0},
      {hundredsOfDigits + "x", 2, Status::kNotNumber, 0},
      {"", 2, Status::kNotNumber, 0},
      {"-", 2, Status::kNotNumber, 0},
      {".5", 2, Status::kNotNumber, 0},
      {"5.", 2, Status::kNotNumber, 0},
      {"+5", 2, Status::kNotNumber, 0},
      {"1e3", 2, Status::kNotNumber, 0},
      {" 5", 2, Status::kNotNumber, 0},
  };
  for (const ReadCase& c : cases) {
    // The limit follows the scale: kopecks for money, millionths for the rows with 6 decimals.
    const int64_t most = c.decimals == kMoneyDecimals ? kMostKopecks : kMostMillionths;
    const DecimalReading reading = ReadDecimal(c.text, c.decimals, most);
    EXPECT_EQ(reading.status, c.status) << c.text;
    // A too precise text still yields its rounded value, 10.555 giving 1056; under the other
    // statuses the 0 in the row is only a filler and is not compared.
    if (c.status == Status::kNumber || c.status == Status::kTooPrecise) {
      EXPECT_EQ(reading.value, c.value) << c.text;
    }
  }
}

TEST(Decimal, ProductsRoundHalfAwayFromZero) {
  // quantity in millionths, price in kopecks, product in kopecks
  const int64_t cases[][3] = {
      {3'000'000, 3333, 9999},
      {2'000'000, 8990, 17980},
      {500'000, 1, 1},         // 0.005 rounds up
      {499'999, 1, 0},         // 0.00499999 down
      {-500'000, 1, -1},       // away from zero on the negative side too
      {1'234'567, 10001, 12347},
      {1'500'000, 3'000'001, 4'500'002},  // 4500001.5: each part of the product counts
      {100'000'000'000, 99'999'999'999, 9'999'999'999'900'000},
  };
  for (const auto& [quantity, price, product] : cases) {
    EXPECT_EQ(QuantityTimesPrice(quantity, price), product) << quantity << " × " << price;
  }
  // Both factors at their limits give a product out of range, which is an empty optional and not a
  // wrapped number.
  EXPECT_EQ(QuantityTimesPrice(kMostMillionths, kMostKopecks), std::nullopt);
}

// The product as it is, and as rubles: 1.5 × 0.03 is 0.045, neither 0.04 nor 0.05.
TEST(Decimal, ExactProductsKeepEveryDecimal) {
  struct ExactCase {
    int64_t quantity, price;
    const char* product;
  };
  const ExactCase cases[] = {
      {1'500'000, 3, "0.045"},
      {3'000'000, 3333, "99.99"},
      {2'000'001, 50, "1.0000005"},
      {1, 1, "0.00000001"},
      {-500'000, 1, "-0.005"},
      {100'000'000'000, 99'999'999'999, "99999999999000.00"},
  };
  for (const ExactCase& c : cases) {
    const std::optional<ExactProduct> exact = QuantityTimesPriceExactly(c.quantity, c.price);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(exact) << c.product;
    // 1'500'000 × 3 is 4'500'000 millionths of a kopeck: 4 kopecks and 500'000 millionths, printed
    // as 0.045.
    EXPECT_EQ(FormatExactMoney(exact->kopecks, exact->millionths, 6), c.product);
  }
  EXPECT_EQ(QuantityTimesPriceExactly(kMostMillionths, kMostKopecks), std::nullopt);
  // The last argument sets the scale of the second: with 7 digits, 5 is 0.0000005 of a kopeck.
  EXPECT_EQ(FormatExactMoney(1, 5, 7), "0.010000005");
  EXPECT_EQ(FormatExactMoney(0, 7'500'000, 7), "0.0075");
}

TEST(Decimal, IncludedTaxAndFormats) {
  // The tax is already inside the amount: 10000 × 20 / 120 = 1666.67, rounded to 1667.
  EXPECT_EQ(IncludedTax(10000, 20), 1667);
  EXPECT_EQ(IncludedTax(17980, 10), 1635);  // 16.345 rounds up
  EXPECT_EQ(IncludedTax(4500, 10), 409);
  EXPECT_EQ(FormatMoney(17980), "179.80");
  EXPECT_EQ(FormatMoney(-5), "-0.05");
  // Quantities drop trailing zeros, where money keeps both decimals.
  EXPECT_EQ(FormatQuantity(2'000'000), "2");
  EXPECT_EQ(FormatQuantity(1'255'000), "1.255");
  EXPECT_EQ(FormatQuantity(1), "0.000001");
}

}  // namespace
}  // namespace orvane::host
