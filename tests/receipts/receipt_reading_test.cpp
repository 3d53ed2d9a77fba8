// A document read into the receipt model: each attribute into its field whatever the order the
// application wrote them in, values as an application reads them, every position in order,
// and an element given again read as it is the second time.
#include "host/receipts/receipt.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Fiscal;
using testing::kCashier;
using testing::Package;

// The check is an EXPECT because gtest's ASSERT macros need a function returning void. A reading
// with a problem therefore still hands its document on, and the test's later checks run on it.
Document Read(const std::string& text) {
  const DocumentReading reading = ReadDocument(text);
  EXPECT_EQ(reading.problem, "") << text;
  return reading.document;
}

TEST(ReceiptReading, EachAttributeIsReadIntoItsFieldInAnyOrderAmongOthers) {
  // The three cases hold the same twelve known attributes with the same values, so one set of
  // expectations serves them all and a failure names the order that caused it.
  const struct {
    const char* name;
    std::string position;
  } cases[] = {
      {"in the order the reader lists them",
       "<FiscalString Name=\"Сыр\" Quantity=\"0.5\" PriceWithDiscount=\"10\""
       " AmountWithDiscount=\"5\" DiscountAmount=\"1\" VATRate=\"20\" VATAmount=\"0.83\""
       " PaymentMethod=\"4\" CalculationSubject=\"1\" MarkingCode=\"x\" MeasureOfQuantity=\"11\""
       " CalculationAgent=\"2\"/>"},
      {"backwards, with unknown attributes between",
       "<FiscalString CalculationAgent=\"2\" Extra=\"e\" MeasureOfQuantity=\"11\""
       " MarkingCode=\"x\" CalculationSubject=\"1\" PaymentMethod=\"4\" VATAmount=\"0.83\""
       " VATRate=\"20\" Other=\"o\" DiscountAmount=\"1\" AmountWithDiscount=\"5\""
       " PriceWithDiscount=\"10\" Quantity=\"0.5\" Name=\"Сыр\"/>"},
      {"shuffled",
       "<FiscalString VATRate=\"20\" Name=\"Сыр\" MarkingCode=\"x\" Quantity=\"0.5\""
       " CalculationAgent=\"2\" AmountWithDiscount=\"5\" PaymentMethod=\"4\""
       " PriceWithDiscount=\"10\" MeasureOfQuantity=\"11\" VATAmount=\"0.83\""
       " DiscountAmount=\"1\" CalculationSubject=\"1\"/>"},
  };
  for (const auto& example : cases) {
    const Document document = Read(Package(kCashier, example.position, "Cash=\"5\""));
    // The size is asserted before the first position is taken, as indexing an empty vector is
    // undefined. A failed ASSERT leaves the whole test, so the cases after it do not run.
    ASSERT_EQ(document.positions.size(), 1u) << example.name;
    const Position& position = document.positions[0];
    EXPECT_EQ(position.name, "Сыр") << example.name;
    // Quantities are held as whole millionths, so 0.5 is 500'000. Money is held in hundredths: a
    // price of 10 is 1000 and a tax of 0.83 is 83.
    EXPECT_EQ(position.quantity.value(), 500'000) << example.name;
    EXPECT_EQ(position.price.value(), 1000) << example.name;
    EXPECT_EQ(position.amount.value(), 500) << example.name;
    EXPECT_EQ(position.discount.value(), 100) << example.name;
    EXPECT_EQ(position.vatAmount.value(), 83) << example.name;
    // Codes are kept as the text written and not turned into numbers, which lets a rate such as
    // none or 20/120 use the same field.
    EXPECT_EQ(position.vatRate, "20") << example.name;
    EXPECT_EQ(position.paymentMethod, "4") << example.name;
    EXPECT_EQ(position.subject, "1") << example.name;
    EXPECT_EQ(position.markingCode, "x") << example.name;
    EXPECT_EQ(position.measure, "11") << example.name;
    EXPECT_EQ(position.calculationAgent, "2") << example.name;
  }
}

TEST(ReceiptReading, ValuesReadAsAnApplicationReadsThemAndAbsentOnesAreNone) {
  // The document mixes the forms XML allows: an entity, a hexadecimal reference, a raw tab and a
  // value in single quotes.
  const Document document = Read(Package(
      "CashierName=\"А&amp;Б&#x41;\tВ\" OperationType='1'",
      Fiscal("a&lt;b", "1", "1", "1", "none") + "<TextString Text=\"x&#10;y\"/>",
      "Cash=\"1\""));
  // XML turns a raw tab in an attribute into a space, hence the space before the last letter. The
  // A that &#x41; stands for is the Latin one, not the Cyrillic letter that looks the same.
  EXPECT_EQ(document.cashier, "А&БA В");
  EXPECT_EQ(document.operationType, "1");
  EXPECT_EQ(document.taxationSystem, std::nullopt);
  ASSERT_EQ(document.positions.size(), 1u);
  EXPECT_EQ(document.positions[0].name, "a<b");
  // An absent number is told by its written text being none, which keeps it apart from a zero that
  // was given.
  EXPECT_EQ(document.positions[0].discount.written, std::nullopt);
  EXPECT_EQ(document.positions[0].markingCode, std::nullopt);
  // The items list fiscal strings and text strings together in document order, while the positions
  // hold fiscal strings alone: hence two items and one position.
  ASSERT_EQ(document.items.size(), 2u);
  // A line feed written as a character reference survives, unlike a raw one, which XML would turn
  // into a space.
  EXPECT_EQ(document.items[1].text, "x\ny");
  EXPECT_EQ(document.payments.electronic.written, std::nullopt);
}

// The buyer, the agent's parties, the part of a pack and the goods' origin and excise: each
// into its field, every attribute of a party in the order written, unknown ones too.
TEST(ReceiptReading, PartiesAndGoodsAreReadWithAllTheirAttributes) {
  // The position has no price, amount or rate, yet Read expects no problem: a missing requisite
  // does not stop a document from being read.
  const Document document = Read(
      "<CheckPackage><Parameters CashierName=\"Иванова\" CashierINN=\"500100732259\">"
      "<CustomerDetail Info=\"ООО &quot;Ромашка&quot;\" INN=\"7707083893\" Extra=\"e\"/>"
      "</Parameters><Positions>"
      "<FiscalString Name=\"Молоко\" Quantity=\"1\" MarkingCode=\"MDEw\""
      " CountryOfOrigin=\"643\" CustomsDeclaration=\"10702070/010120/0000001\""
      " ExciseAmount=\"1.5\" CalculationAgent=\"5\">"
      "<AgentData AgentOperation=\"Комиссия\" AgentPhone=\"+79161234567\"/>"
      "<VendorData VendorINN=\"7707083893\" VendorName=\"Поставщик\""
      " VendorPhone=\"+74951234567\"/>"
      "<FractionalQuantity Numerator=\"1\" Denominator=\"4\"/></FiscalString>"
      "</Positions><Payments Cash=\"1\"/></CheckPackage>");
  ASSERT_TRUE(document.customer.has_value());
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(document.customer->attributes,
            (Pairs{{"Info", "ООО \"Ромашка\""}, {"INN", "7707083893"}, {"Extra", "e"}}));
  ASSERT_NE(document.customer->Find("INN"), nullptr);
  EXPECT_EQ(*document.customer->Find("INN"), "7707083893");
  // Find gives a pointer to the value, null when the party has no such attribute, so a caller must
  // test it before reading through it.
  EXPECT_EQ(document.customer->Find("Address"), nullptr);
  EXPECT_EQ(document.cashierInn, "500100732259");
  ASSERT_EQ(document.positions.size(), 1u);
  const Position& position = document.positions[0];
  EXPECT_EQ(position.markingCode, "MDEw");
  EXPECT_EQ(position.countryOfOrigin, "643");
  EXPECT_EQ(position.customsDeclaration, "10702070/010120/0000001");
  EXPECT_EQ(position.excise.value(), 150);
  EXPECT_EQ(position.calculationAgent, "5");
  // All three must be present before the lines below reach into them.
  ASSERT_TRUE(position.agent && position.vendor && position.fraction);
  EXPECT_EQ(position.agent->attributes,
            (Pairs{{"AgentOperation", "Комиссия"}, {"AgentPhone", "+79161234567"}}));
  EXPECT_EQ(position.vendor->attributes, (Pairs{{"VendorINN", "7707083893"},
                                                {"VendorName", "Поставщик"},
                                                {"VendorPhone", "+74951234567"}}));
  // The parts of a fraction are plain whole numbers, not scaled as quantities and money are.
  EXPECT_EQ(position.fraction->numerator.value(), 1);
  EXPECT_EQ(position.fraction->denominator.value(), 4);
  // An agent given inside a position stays with that position and does not become the document's
  // own.
  EXPECT_EQ(document.agent, std::nullopt);
}

// More positions than the lists start with room for: each stays whole, in its place.
TEST(ReceiptReading, ManyPositionsAreReadInOrder) {
  constexpr int kPositions = 30;
  std::string positions;
  for (int i = 0; i < kPositions; ++i) {
    // Every position gets its own name and price, and a text line follows it, so a lost, swapped
    // or overwritten entry shows up at its index.
    positions += Fiscal("Товар " + std::to_string(i), "1", std::to_string(i + 1),
                        std::to_string(i + 1), "none") +
                 "<TextString Text=\"после " + std::to_string(i) + "\"/>";
  }
  const Document document = Read(Package(kCashier, positions, "Cash=\"1\""));
  ASSERT_EQ(document.positions.size(), static_cast<size_t>(kPositions));
  ASSERT_EQ(document.items.size(), 2u * kPositions);
  for (int i = 0; i < kPositions; ++i) {
    EXPECT_EQ(document.positions[i].name, "Товар " + std::to_string(i));
    EXPECT_EQ(document.positions[i].price.value(), 100 * (i + 1));
    // An item of a fiscal string holds the index of its position. For i = 7, item 14 points to
    // position 7 and item 15 is the text after it.
    EXPECT_EQ(document.items[2 * i].position, static_cast<size_t>(i));
    EXPECT_EQ(document.items[2 * i + 1].text, "после " + std::to_string(i));
  }
}

// Parameters given twice are read as the second gives them, the attributes it lacks as none.
TEST(ReceiptReading, AnElementGivenAgainIsReadAsTheSecondGivesIt) {
  const std::string text =
      "<CheckPackage><Parameters CashierName=\"Иванова\" OperationType=\"1\""
      " TaxationSystem=\"0\"/><Parameters OperationType=\"2\"/><Positions/>"
      "<Payments Cash=\"1\" Barter=\"2\"/><Payments Cash=\"3\"/></CheckPackage>";
  // Read expects no problem here, so a repeated element is accepted by the reader.
  const Document document = Read(text);
  EXPECT_EQ(document.cashier, std::nullopt);
  EXPECT_EQ(document.operationType, "2");
  EXPECT_EQ(document.taxationSystem, std::nullopt);
  // The second Payments replaces the first and is not added to it: 3 gives 300, not 400, and the
  // Barter of the first is gone.
  EXPECT_EQ(document.payments.cash.value(), 300);
  EXPECT_EQ(document.payments.barter.written, std::nullopt);
}

}  // namespace
}  // namespace orvane::host
