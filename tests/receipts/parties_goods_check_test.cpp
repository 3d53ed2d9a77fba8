// The parties, the goods and their marks: for each rule a document that raises it and one
// that differs from it only where the fault is and raises nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/receipts/receipt_check.h"
#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Bread;
using testing::Fiscal;
using testing::kCashier;
using testing::Lines;
using testing::Package;

using testing::kMark;

// The code of kMark with the GTIN's last digit 4.
const std::string kMarkOffByADigit = "MDEwNDY5MDI1NzUyODUyNDIxQUJDMTIzNDU2Nzg5MB05M2FiY2Q=";

// A pair of shoes sold with its code, by the piece.
std::string Shoes(const std::string& more = "", const std::string& code = kMark) {
  // One piece at 4990, so quantity times price equals the amount and the sums give no finding of
  // their own. The extra attributes come without a leading space; one is added here only when
  // there are any. They share a tag with the three attributes written here, and XML allows an
  // attribute once in a tag, so they must not repeat CalculationSubject, MeasureOfQuantity or
  // MarkingCode.
  return Fiscal("Туфли", "1", "4990", "4990", "20",
                "CalculationSubject=\"33\" MeasureOfQuantity=\"0\" MarkingCode=\"" + code + "\"" +
                    (more.empty() ? "" : " " + more));
}

// The cash is fixed at 10000 and must cover the dearest sale built here, the two pairs of shoes at
// 9980. Cash above the total is change and raises nothing, but a total above 10000 would add a
// line about the payments being short, and a case that expects one line or none would fail.
std::string Sale(const std::string& positions, const std::string& parameters = kCashier) {
  return Package(parameters, positions, "Cash=\"10000\"");
}

// A sale of shoes whose Parameters hold these elements.
std::string WithParameters(const std::string& elements) {
  // The elements go in after the package is built, because Sale takes only the attributes of
  // Parameters. CustomerDetail is a child element and cannot be passed that way.
  return testing::WithinParameters(Sale(Shoes()), elements);
}

// A position an agent sells: a commissioner's (5) or a payment agent's (2), its supplier
// given by these attributes.
std::string AgentPosition(const std::string& kind, const std::string& vendor) {
  // The position is written out because AgentData and VendorData are its children. The kind is
  // copied as given, so a case can pass a value outside 0 to 6, and the vendor text may leave out
  // an attribute a rule asks for. The rest stays sound: 1 × 500 = 500, no tax, and a unit, so that
  // only the agent or the supplier can raise a line.
  return "<FiscalString Name=\"Услуга связи\" Quantity=\"1\" PriceWithDiscount=\"500\""
         " AmountWithDiscount=\"500\" VATRate=\"none\" PaymentMethod=\"4\""
         " CalculationSubject=\"4\" MeasureOfQuantity=\"0\" CalculationAgent=\"" +
         kind +
         "\">"
         "<AgentData AgentOperation=\"Оплата\" AgentPhone=\"+74950000000\"/>"
         "<VendorData " +
         vendor + "/></FiscalString>";
}

// A marked pack of a block sold as that part of it.
std::string PartOfABlock(const std::string& numerator, const std::string& denominator) {
  // Numerator and denominator are passed as text and not checked here, so a case can write a
  // fraction that is no part of a pack. 1 of 10 passes; 10 of 10 is refused because the numerator
  // has to stay below the denominator. Quantity remains 1 in both, as a marked piece needs.
  return "<FiscalString Name=\"Сигареты, пачка из блока\" Quantity=\"1\""
         " PriceWithDiscount=\"200\" AmountWithDiscount=\"200\" VATRate=\"20\""
         " PaymentMethod=\"4\" MeasureOfQuantity=\"0\" MarkingCode=\"" +
         kMark +
         "\">"
         "<FractionalQuantity Numerator=\"" +
         numerator + "\" Denominator=\"" + denominator + "\"/></FiscalString>";
}

// The last digit is the check digit: the first nine, weighted 2, 4, 10, 3, 5, 9, 4, 6, 8, add up
// to 267, which leaves 3 when divided by 11. Changing any digit here may bring an inn-check-digits
// line into the agent cases. There is no phone, which is enough for kinds 5 and 6 but is the very
// fault of the agent-vendor-phone case with kind 2.
const std::string kVendor = "VendorINN=\"7707083893\" VendorName=\"ООО Связь\"";
// Built from kVendor, so it has to stay below it: globals of one source file are initialized in
// the order they are defined.
const std::string kVendorWithPhone = kVendor + " VendorPhone=\"+74951234567\"";

// Adds attributes to those of kCashier, so it suits only attributes kCashier does not have. A case
// that needs another TaxationSystem writes its parameters out in full, since a second attribute of
// the same name would make the document ill-formed.
std::string Parameters(const std::string& more) { return kCashier + " " + more; }

// One row of the table below. A rule may have several rows, one for each form of its fault or each
// place it looks at: inn-check-digits has one for the cashier, one for the supplier and one for
// the buyer.
struct RuleCase {
  const char* rule;    // its name for scripts
  std::string raises;  // a document with the fault
  std::string sound;   // the same without it
  // The complete text expected, from the record number to the closing [warning]. It is compared
  // whole, so a change of wording in the checker has to be made here too.
  std::string line;
};

// The two documents of a row are close neighbours, so together they fix where the rule begins: the
// first must give its line and nothing else, the second must give no line at all. A rule that
// fires too eagerly fails on the second, one that stays silent fails on the first.
TEST(PartiesGoodsCheck, EachRuleIsRaisedByItsFaultAndNotWithoutIt) {
  // Several pairs sit on either side of a limit. @example.ru has 11 characters, so 53 letters
  // before it make the 64 allowed and 54 make 65. Without padding, Base64 may leave 2 or 3
  // characters after the last group of four but not 1: 51 leaves 3 and passes, 49 leaves 1 and
  // fails. For the cashier's ИНН, the ten digits 5001007322 give sums of 148 and then 141, whose
  // remainders by 11 are 5 and 9, hence the check digits 59.
  const RuleCase cases[] = {
      {"inn-check-digits", Sale(Bread(), Parameters("CashierINN=\"500100732258\"")),
       Sale(Bread(), Parameters("CashierINN=\"500100732259\"")),
       "record 1, CashierINN: 500100732258: the check digits are 59 for the ten digits before "
       "them, not 58; one of the digits is wrong [warning]"},
      {"inn-form", Sale(Bread(), Parameters("CashierINN=\"7707083893\"")),
       Sale(Bread(), Parameters("CashierINN=\"000000000000\"")),
       "record 1, CashierINN: \"7707083893\" is not an ИНН: a cashier's is a person's, 12 digits "
       "[warning]"},
      {"inn-check-digits", Sale(AgentPosition("5", "VendorINN=\"7707083894\"")),
       Sale(AgentPosition("5", "VendorINN=\"7707083893\"")),
       "record 1, position 1, VendorData.VendorINN: 7707083894: the check digit is 3 for the nine "
       "digits before it, not 4; one of the digits is wrong [warning]"},
      {"inn-form", Sale(AgentPosition("5", "VendorINN=\"77070838\"")),
       Sale(AgentPosition("5", "VendorINN=\"000000000000\"")),
       "record 1, position 1, VendorData.VendorINN: \"77070838\" is not an ИНН: a supplier's is 10 "
       "digits (an organisation's) or 12 (a person's) [warning]"},
      {"inn-check-digits",
       WithParameters("<CustomerDetail Info=\"Петров П. П.\" INN=\"500100732295\"/>"),
       WithParameters("<CustomerDetail Info=\"Петров П. П.\" INN=\"500100732259\"/>"),
       "record 1, CustomerDetail.INN: 500100732295: the check digits are 59 for the ten digits "
       "before them, not 95; one of the digits is wrong [warning]"},
      {"inn-form", WithParameters("<CustomerDetail Info=\"ООО Ромашка\" INN=\"7707 083893\"/>"),
       WithParameters("<CustomerDetail Info=\"ООО Ромашка\" INN=\"7707083893\"/>"),
       "record 1, CustomerDetail.INN: \"7707 083893\" is not an ИНН: a buyer's is 10 digits (an "
       "organisation's) or 12 (a person's) [warning]"},
      {"customer-contact", Sale(Bread(), Parameters("CustomerPhone=\"8 (916) 123-45-67\"")),
       Sale(Bread(), Parameters("CustomerPhone=\"+79161234567\"")),
       "record 1, CustomerPhone: \"8 (916) 123-45-67\" is neither a phone written + and digits nor "
       "an e-mail name@domain: the receipt cannot be delivered; write +79161234567 [warning]"},
      {"customer-contact", Sale(Bread(), Parameters("CustomerEmail=\"buyer.example.ru\"")),
       Sale(Bread(), Parameters("CustomerEmail=\"buyer@example.ru\"")),
       "record 1, CustomerEmail: \"buyer.example.ru\" is neither a phone written + and digits nor "
       "an e-mail name@domain: the receipt cannot be delivered (write +79161234567 or "
       "buyer@example.ru) [warning]"},
      {"customer-contact",
       Sale(Bread(), Parameters("CustomerEmail=\"" + std::string(54, 'b') + "@example.ru\"")),
       Sale(Bread(), Parameters("CustomerEmail=\"" + std::string(53, 'b') + "@example.ru\"")),
       "record 1, CustomerEmail: 65 characters; a buyer's contact has at most 64 [warning]"},
      {"agent-vendor-inn", Sale(AgentPosition("5", "VendorName=\"ООО Связь\"")),
       Sale(AgentPosition("5", kVendor)),
       "record 1, position 1, VendorData.VendorINN: missing; a position an agent sells "
       "(CalculationAgent 5) gives its supplier's ИНН in VendorData [warning]"},
      {"agent-vendor-phone", Sale(AgentPosition("2", kVendor)),
       Sale(AgentPosition("2", kVendorWithPhone)),
       "record 1, position 1, VendorData.VendorPhone: missing; a position a payment agent or "
       "subagent sells (CalculationAgent 0 to 3, here 2) gives its supplier's phone in VendorData "
       "[warning]"},
      {"known-agent-kind", Sale(AgentPosition("7", kVendor)), Sale(AgentPosition("6", kVendor)),
       "record 1, position 1, CalculationAgent: \"7\" is not 0 bank payment agent, 1 bank payment "
       "subagent, 2 payment agent, 3 payment subagent, 4 attorney, 5 commissioner or 6 other agent "
       "[warning]"},
      {"measure-given",
       Sale(Fiscal("Туфли", "1", "4990", "4990", "20",
                   "CalculationSubject=\"33\" MarkingCode=\"" + kMark + "\"")),
       Sale(Shoes()),
       "record 1, position 1, MeasureOfQuantity: missing; a marked position always gives its unit "
       "(0 for pieces) [warning]"},
      {"measure-given", Sale(Shoes() + Bread() + Bread()),
       Sale(Shoes() + Bread("MeasureOfQuantity=\"0\"") + Bread("MeasureOfQuantity=\"0\"")),
       "record 1, MeasureOfQuantity: missing in positions 2, 3; the receipt is of format 1.2 "
       "(position 1 gives its unit), where every position gives its unit (0 for pieces) [warning]"},
      {"known-measure", Sale(Bread("MeasureOfQuantity=\"кг\"")),
       Sale(Bread("MeasureOfQuantity=\"11\"")),
       "record 1, position 1, MeasureOfQuantity: \"кг\" is not a unit's code; write 11 (кг) "
       "[warning]"},
      {"known-measure", Sale(Bread("MeasureOfQuantity=\"13\"")),
       Sale(Bread("MeasureOfQuantity=\"12\"")),
       "record 1, position 1, MeasureOfQuantity: \"13\" is not a unit's code (0 pieces, 11 kg, 22 "
       "m, 41 l, 255 another unit, …) [warning]"},
      {"marking-base64", Sale(Shoes("", kMark.substr(0, 20) + "*" + kMark.substr(21))),
       Sale(Shoes()),
       "record 1, position 1, MarkingCode: \"MDEwNDY5MDI1NzUyODUy*zIxQUJDMTIzNDU2Nzg5… (52 "
       "characters)\" does not decode as Base64: it holds \"*\" at character 21, which Base64 does "
       "not use [warning]"},
      // a code written as it reads, not in Base64, a Cyrillic letter in it
      {"marking-base64", Sale(Shoes("", "0104690257528523Код")), Sale(Shoes()),
       "record 1, position 1, MarkingCode: \"0104690257528523Код\" does not decode as Base64: "
       "it holds \"К\" at character 17, which Base64 does not use [warning]"},
      // the padding may be left out, but no length of Base64 leaves one character over
      {"marking-base64", Sale(Shoes("", kMark.substr(0, 49))), Sale(Shoes("", kMark.substr(0, 51))),
       "record 1, position 1, MarkingCode: \"MDEwNDY5MDI1NzUyODUyMzIxQUJDMTIzNDU2Nzg5… (49 "
       "characters)\" does not decode as Base64: its length, 49 characters, is not one Base64 has "
       "[warning]"},
      {"marking-gtin", Sale(Shoes("", kMarkOffByADigit)), Sale(Shoes()),
       "record 1, position 1, MarkingCode: decodes to "
       "\"010469025752852421ABC1234567890\u241D93abcd\", GTIN 04690257528524, serial "
       "\"ABC1234567890\"; the GTIN's check digit is 3 for the 13 digits before it, not 4: the "
       "marking system knows no such goods [warning]"},
      // 0104690257528523 alone, and a tobacco pack's 04690257528523ABCDEFG1234abcd
      {"marking-structure", Sale(Shoes("", "MDEwNDY5MDI1NzUyODUyMw==")),
       Sale(Shoes("", "MDQ2OTAyNTc1Mjg1MjNBQkNERUZHMTIzNGFiY2Q=")),
       "record 1, position 1, MarkingCode: decodes to \"0104690257528523\", GTIN 04690257528523, "
       "which is no code the marking system reads: 01, a GTIN of 14 digits, 21 and a serial of up "
       "to 20 characters, each further field after a GS; or a tobacco pack's 29 characters, GTIN, "
       "serial, price and check [warning]"},
      // the GS written out as text ends no field: the serial runs on past 20 characters
      {"marking-structure",
       Sale(Shoes("", "MDEwNDY5MDI1NzUyODUyMzIxQUJDMTIzNDU2Nzg5MDxHUz45M2FiY2Q=")), Sale(Shoes()),
       "record 1, position 1, MarkingCode: decodes to "
       "\"010469025752852321ABC1234567890<GS>93abcd\", GTIN 04690257528523, serial "
       "\"ABC1234567890<GS>93abcd\", which is no code the marking system reads: 01, a GTIN of 14 "
       "digits, 21 and a serial of up to 20 characters, each further field after a GS; or a "
       "tobacco pack's 29 characters, GTIN, serial, price and check [warning]"},
      {"marked-with-code", Sale(Bread("CalculationSubject=\"31\"")),
       Sale(Bread("CalculationSubject=\"31\" MeasureOfQuantity=\"0\" MarkingCode=\"" + kMark +
                  "\"")),
       "record 1, position 1, MarkingCode: missing; subject 31 is excise goods marked with a code "
       "[warning]"},
      {"marked-piece",
       Sale(Fiscal("Туфли", "2", "4990", "9980", "20",
                   "MeasureOfQuantity=\"0\" MarkingCode=\"" + kMark + "\"")),
       Sale(Shoes()),
       "record 1, position 1, Quantity: 2 pieces under one code; one code is one unit: a marked "
       "piece has Quantity 1 (a position for each code, or FractionalQuantity for a part of a "
       "pack) [warning]"},
      {"fractional-quantity", Sale(PartOfABlock("10", "10")), Sale(PartOfABlock("1", "10")),
       "record 1, position 1, FractionalQuantity: 10/10 is not a part of a pack: Numerator and "
       "Denominator are whole numbers, 0 < Numerator < Denominator [warning]"},
      {"country-of-origin", Sale(Shoes("CountryOfOrigin=\"RUS\"")),
       Sale(Shoes("CountryOfOrigin=\"643\"")),
       "record 1, position 1, CountryOfOrigin: \"RUS\" is not a country's code of 3 digits (643 "
       "for Russia) [warning]"},
      {"customs-declaration", Sale(Shoes("CustomsDeclaration=\"" + std::string(33, '1') + "\"")),
       Sale(Shoes("CustomsDeclaration=\"" + std::string(32, '1') + "\"")),
       "record 1, position 1, CustomsDeclaration: 33 characters; a customs declaration's number "
       "has at most 32 [warning]"},
      {"excise-amount", Sale(Shoes("ExciseAmount=\"1,5\"")), Sale(Shoes("ExciseAmount=\"1.5\"")),
       "record 1, position 1, ExciseAmount: \"1,5\" is not a number; write 1.5 (digits and a dot) "
       "[warning]"},
      {"excise-amount", Sale(Shoes("ExciseAmount=\"-1.5\"")), Sale(Shoes("ExciseAmount=\"0\"")),
       "record 1, position 1, ExciseAmount: -1.5 is negative; an excise is never below 0 "
       "[warning]"},
      {"simplified-vat-rate", Sale(Fiscal("Хлеб", "1", "45", "45", "5")),
       Sale(Fiscal("Хлеб", "1", "45", "45", "5"),
            "CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"1\""),
       "record 1, position 1, VATRate: 5 is a rate of the simplified systems only (TaxationSystem "
       "1 or 2), and the receipt's TaxationSystem is 0 (ОСН) [warning]"},
      {"taxation-system-in-force",
       Sale(Bread(), "CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"3\""),
       Sale(Bread(), "CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"5\""),
       "record 1, TaxationSystem: 3 (imputed income) was abolished in 2021; the seller is now "
       "under another system (1 or 2 simplified, 5 patent) [warning]"},
  };
  for (const RuleCase& c : cases) {
    const CheckedDocument raised = CheckDocument(c.raises, DocumentKind::kReceipt);
    // Comparing the whole list catches a missing line, a wrong text and any further finding the
    // fault brings along.
    EXPECT_EQ(Lines(raised), std::vector<std::string>{c.line}) << c.rule;
    // The check above does not stop the test when it fails, so the first finding is read only if
    // there is exactly one. Otherwise an empty list would be indexed.
    if (raised.findings.size() == 1) {
      EXPECT_EQ(RowOf(raised.findings[0].rule).name, c.rule);
      // The rules of this table warn and do not refuse the receipt. This looks at the severity in
      // the rule's own row, beside the [warning] in the printed line.
      EXPECT_EQ(RowOf(raised.findings[0].rule).severity, Severity::kWarning) << c.rule;
    }
    // No line of any rule is allowed here, not just none of the rule under test, so a sound
    // document has to be right in its sums, payments and units as well.
    EXPECT_EQ(Lines(CheckDocument(c.sound, DocumentKind::kReceipt)), std::vector<std::string>{})
        << c.rule << ": " << c.sound;
  }
}

TEST(PartiesGoodsCheck, AMarkedAgentSaleWithItsBuyerRaisesNothing) {
  // The whole list is compared with an empty one, so a line from any rule fails the test and is
  // printed with it.
  EXPECT_EQ(Lines(CheckDocument(testing::MarkedAgentSale(), DocumentKind::kReceipt)),
            std::vector<std::string>{});
}

// Kopecks as a document writes money.
std::string Money(int64_t kopecks) {
  // Adding 100 keeps the leading zero of the kopecks: 5 becomes 105 and then 05, and 22440 kopecks
  // come out as 224.40. It holds for amounts of 0 and above only.
  const std::string cents = std::to_string(100 + kopecks % 100).substr(1);
  return std::to_string(kopecks / 100) + "." + cents;
}

// A hundred receipts of the kinds a retail application sends: sales, returns, mixed
// payments, advances and corrections; every other one of format 1.2 (each position with its
// unit, shoes with their code, the buyer, an agent's position with its supplier), the others
// of an older format without units. None raises anything.
TEST(PartiesGoodsCheck, AHundredReceiptsOfTheKindsApplicationsSendRaiseNothing) {
  // The index alone decides what is built, with nothing random, so a failure comes back on the
  // next run. Format and kind repeat after ten steps, which covers each of the five kinds in both
  // formats.
  for (int i = 0; i < 100; ++i) {
    const bool current = i % 2 == 0;
    // 0 is a plain sale, 1 a return, 2 a mixed payment, 3 an advance and 4 a correction. Halving
    // the index first gives neighbours the same kind: 4 and 5 are both kind 2, the first with
    // units and the second without.
    const int kind = i / 2 % 5;
    // The unit is given in each position or in none. A single position with a unit makes the
    // receipt one of format 1.2, and the positions without one would then raise measure-given.
    const std::string pieces = current ? " MeasureOfQuantity=\"0\"" : "";
    const std::string kilograms = current ? " MeasureOfQuantity=\"11\"" : "";
    std::string positions;
    // Kept in kopecks beside the text of the positions, and used both for the payments and for the
    // final check. A position added below must add its amount here as well.
    int64_t total = 0;
    if (kind == 3) {
      // The tax of an advance is taken out of the amount: 10000 × 20 / 120 = 1666.67.
      positions =
          Fiscal("Аванс за мебель", "1", "10000", "10000", "20/120",
                 "VATAmount=\"1666.67\" PaymentMethod=\"3\" CalculationSubject=\"10\"" + pieces);
      total = 1'000'000;
    } else {
      // The figures have to agree with each other: 0.345 × 520 = 179.4, and the tax at 10 is 45 ×
      // 10 / 110 = 4.09 for the bread and 179.4 × 10 / 110 = 16.31 for the cheese.
      positions = Bread("VATAmount=\"4.09\" CalculationSubject=\"1\"" + pieces) +
                  Fiscal("Сыр", "0.345", "520", "179.4", "10",
                         "VATAmount=\"16.31\" CalculationSubject=\"1\"" + kilograms);
      total = 4500 + 17940;
    }
    // Shoes carry a code and a unit, so in a receipt of the older format they would make the other
    // positions lack theirs.
    if (current && kind != 3) {
      positions += Shoes("CountryOfOrigin=\"156\" CustomsDeclaration=\"10702070/010120/0000001\"");
      total += 499'000;
    }
    if (current && kind == 2) {
      // Kind 2 is a payment agent, for whom the supplier's phone is needed besides the ИНН.
      positions += AgentPosition("2", kVendorWithPhone);
      total += 50'000;
    }
    // Written out instead of taken from kCashier because the operation varies. A return is
    // OperationType 2 with the same positive amounts as a sale; negative amounts would be refused.
    std::string parameters =
        "CashierName=\"Иванова А. А.\" CashierINN=\"500100732259\""
        " OperationType=\"" +
        std::string(kind == 1 ? "2" : "1") + "\" TaxationSystem=\"0\"";
    if (current) parameters += " CustomerEmail=\"buyer@example.ru\"";
    // The mixed payment is 100 by card and the rest in cash with 50 too much. For a total of
    // 224.40 the cash is 174.40, and the two make 274.40. Only cash may exceed the total, so the
    // surplus has to be there; the other kinds pay the exact sum by card.
    const std::string payments =
        kind == 2 ? "Cash=\"" + Money(total - 10'000 + 5'000) + "\" ElectronicPayment=\"100\""
                  : "ElectronicPayment=\"" + Money(total) + "\"";
    std::string receipt = Package(parameters, positions, payments);
    if (current) {
      receipt = testing::WithinParameters(
          receipt, "<CustomerDetail Info=\"ООО Ромашка\" INN=\"7707083893\"/>");
    }
    const bool correction = kind == 4;
    // The correction data and the document kind passed below go together: checked as a correction
    // without that data, the receipt would raise a line.
    if (correction) receipt = testing::WithCorrection(receipt);
    const CheckedDocument checked =
        CheckDocument(receipt, correction ? DocumentKind::kCorrection : DocumentKind::kReceipt);
    EXPECT_EQ(Lines(checked), std::vector<std::string>{}) << receipt;
    // No findings would not show that the amounts were read rightly, so the checker's total is
    // compared with the one added up here.
    EXPECT_EQ(checked.totals.total, total) << receipt;
  }
}

}  // namespace
}  // namespace orvane::host
