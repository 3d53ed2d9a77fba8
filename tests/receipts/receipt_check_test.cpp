// The register's rules: sound documents raise nothing, and each faulty one gives exactly the
// line that names its fault.
#include "host/receipts/receipt_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Bread;
using testing::Fiscal;
using testing::kCashier;
using testing::Lines;
using testing::Package;

// A document that must pass, with the kind it is checked as. Receipts leave the kind out; a
// correction or a text document has to name it, because the kind decides which root element and
// which data are expected.
struct DocumentCase {
  // Printed when the row fails, to find it in the table.
  const char* what;
  std::string document;
  DocumentKind kind = DocumentKind::kReceipt;
};

// The rows lie close to the limits that the next test crosses, so the two tables are best changed
// together. A rule made stricter shows up here, one made looser shows up there.
TEST(ReceiptCheck, SoundDocumentsRaiseNothing) {
  // An amount may differ from quantity times price by half a kopeck for each unit, and by one
  // kopeck at least. 3 × 33.33 = 99.99 is 0.01 from 100, within 0.015; 7 × 14.29 = 100.03 is 0.03
  // away, within 0.035; 1.5 × 0.03 = 0.045 is 0.005 from 0.05, within 0.01. The tax rows follow
  // amount × rate / (100 + rate): 100 × 10 / 110 = 9.09 and 100 × 20 / 120 = 16.67. The correction
  // dated 29 February passes because 2024 is a leap year.
  const DocumentCase cases[] = {
      {"cash overpaid, with change", Package(kCashier, Bread(), "Cash=\"100\"")},
      {"card only", Package(kCashier, Bread(), "ElectronicPayment=\"45\"")},
      {"mixed payments",
       Package(kCashier, Bread() + Fiscal("Молоко 3,2%", "2", "89.9", "179.8", "10"),
               "Cash=\"200\" ElectronicPayment=\"50\" PrePayment=\"0\" PostPayment=\"0\" "
               "Barter=\"0\"")},
      {"an advance",
       Package(kCashier,
               Fiscal("Аванс", "1", "1000", "1000", "20/120",
                      "PaymentMethod=\"3\" CalculationSubject=\"10\""),
               "ElectronicPayment=\"1000\"")},
      {"a 1-kopeck gap at quantity 3",
       Package(kCashier, Fiscal("Салфетки", "3", "33.33", "100", "20"), "Cash=\"100\"")},
      {"every common VAT rate with its amount",
       Package(kCashier,
               Fiscal("А", "1", "100", "100", "none") +
                   Fiscal("Б", "1", "100", "100", "0", "VATAmount=\"0\"") +
                   Fiscal("В", "1", "100", "100", "10", "VATAmount=\"9.09\"") +
                   Fiscal("Г", "1", "100", "100", "20", "VATAmount=\"16.67\"") +
                   Fiscal("Д", "1", "100", "100", "10/110", "VATAmount=\"9.09\""),
               "Cash=\"500\"")},
      {"a fractional quantity", Package(kCashier, Fiscal("Сыр", "0.255", "799.9", "203.97", "10"),
                                        "Cash=\"203.97\"")},
      {"a correction receipt",
       testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\"")),
       DocumentKind::kCorrection},
      {"a text document",
       "<Document><Positions><TextString Text=\"Спасибо!\"/><Barcode Type=\"QR\" "
       "ValueBase64=\"MTIz\"/></Positions></Document>",
       DocumentKind::kText},
      {"unknown elements and attributes",
       Package(kCashier + " Robot=\"yes\"",
               "<!-- a comment --><Unknown/><FiscalString Name=\"Хлеб\" Quantity=\"1\" "
               "PriceWithDiscount=\"45\" AmountWithDiscount=\"45\" VATRate=\"10\" PaymentMethod=\"4\" "
               "Extra=\"1\">"
               "<GoodCodeData Code=\"x\"/><Future/></FiscalString>",
               "Cash=\"45\" Crypto=\"9\"", "<ElectronicPaymentInfo Id=\"1\"/>")},
      {"marked goods with their code and unit",
       Package(kCashier,
               Bread("CalculationSubject=\"33\" MeasureOfQuantity=\"0\" MarkingCode=\""
                     "MDEwNDY5MDI1NzUyODUyMzIxQUJDMTIzNDU2Nzg5MB05M2FiY2Q=\""),
               "Cash=\"45\"")},
      {"100.00 divided among 7: 7 × 14.29 = 100.03, within 7 × 0.005",
       Package(kCashier, Fiscal("Йогурт", "7", "14.29", "100", "20"), "Cash=\"100\"")},
      {"1.5 × 0.03 = 0.045 exactly, 0.05 within a kopeck of it",
       Package(kCashier, Fiscal("Нитки", "1.5", "0.03", "0.05", "20"), "Cash=\"0.05\"")},
      {"character references with leading zeros",
       Package(kCashier, Fiscal("&#000065;&#000000066;&#x000000043;", "1", "45", "45", "10"),
               "Cash=\"45\"")},
      {"every kind of payment method and the last taxation system",
       Package("CashierName=\"Иванова\" OperationType=\"1\" TaxationSystem=\"5\"",
               Fiscal("А", "1", "1", "1", "none", "PaymentMethod=\"1\"") +
                   Fiscal("Б", "1", "1", "1", "none", "PaymentMethod=\"7\""),
               "Cash=\"2\"")},
      {"a correction by an order, with its number",
       testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Type=\"1\" Number=\"15-К\" Date=\"2024-02-29T23:59:59\""),
       DocumentKind::kCorrection},
  };
  for (const DocumentCase& c : cases) {
    const CheckedDocument checked = CheckDocument(c.document, c.kind);
    // Checked apart from the lines, so that an empty list cannot pass for a document that was not
    // understood. Neither check stops the loop, and the remaining rows still run after a failure.
    EXPECT_TRUE(checked.understood) << c.what;
    EXPECT_EQ(Lines(checked), std::vector<std::string>{}) << c.what;
  }
}

// A document with one fault and the one line it must give. There is no name as in DocumentCase,
// since the document itself is printed on failure.
struct FaultCase {
  std::string document;
  // The full text, compared character by character. A finding that is a warning ends in [warning];
  // the lines without that ending are of another severity, so the ending is part of what is
  // tested.
  std::string line;
  // Stands last because it has a default, which lets a receipt's row end after its line.
  DocumentKind kind = DocumentKind::kReceipt;
};

// Each row expects a single line, so a fault in one field must not bring further lines about what
// depends on it. Cash that reads abc gives the line about the number and none about the payments
// being short. For the same reason the other figures of a row are kept in step: where the price is
// 45.005, amount and cash are both 45.01.
TEST(ReceiptCheck, EachFaultGivesItsLine) {
  // The rates as the message lists them, in its order. A rate added to the checker's message has
  // to be added here. 18 is not among them, yet it has a row of its own: it is recognized as a
  // former rate and only warned about, while 18% with the sign is refused as unknown.
  const std::string rates = "(none, 0, 5, 7, 10, 20, 22, 5/105, 7/107, 10/110, 20/120, 22/122)";
  // The sums are compared without rounding the product first. 1.5 × 0.03 is 0.045, so 0.03 and
  // 0.06 are both 0.015 away, more than the 0.01 allowed. At quantity 3 the allowance is 3 × 0.005
  // = 0.015, and 100.01 is 0.02 from 99.99. At 2.000001 it is 0.010000005, which the line shows in
  // full. Long values are cut in the line after 40 characters with their length given. The column
  // in the last row counts from 1: the two opening tags take 14 and 11 characters, so the closing
  // tag starts at 26.
  const FaultCase cases[] = {
      {Package(kCashier, Fiscal("Чайник", "1", "1234.5", "1234.5", "20"),
               "Cash=\"1 234,50\""),
       "record 1, Cash: \"1 234,50\" is not a number; write 1234.50 (digits and a dot)"},
      {Package(kCashier, Fiscal("Чайник", "1", "1234.5", "1234.5", "20"),
               "Cash=\"1\u00A0234,50\""),
       "record 1, Cash: \"1\u00A0234,50\" is not a number; write 1234.50 (digits and a dot)"},
      {Package(kCashier, Fiscal("Морковь", "1", "12,5", "12.5", "10"), "Cash=\"12.5\""),
       "record 1, position 1, PriceWithDiscount: \"12,5\" is not a number; write 12.5 (digits "
       "and a dot)"},
      {Package(kCashier, Bread(), "Cash=\"abc\""),
       "record 1, Cash: \"abc\" is not a number (digits and a dot, such as 1234.50)"},
      {Package(kCashier, Bread(), "Cash=\"10\" ElectronicPayment=\"50\""),
       "record 1, Payments: ElectronicPayment + PrePayment + PostPayment + Barter = 50.00 is "
       "above the total 45.00 (by 5.00); only Cash may exceed it"},
      {Package(kCashier, Bread(), "Cash=\"30\" ElectronicPayment=\"10\""),
       "record 1, Payments: 40.00 in all is short of the total 45.00 (by 5.00)"},
      {Package("OperationType=\"1\" TaxationSystem=\"0\"", Bread(), "Cash=\"45\""),
       "record 1, CashierName: missing; a register prints the cashier on every receipt"},
      {Package("CashierName=\" \" OperationType=\"1\" TaxationSystem=\"0\"", Bread(),
               "Cash=\"45\""),
       "record 1, CashierName: empty; a register prints the cashier on every receipt"},
      {Package("CashierName=\"\u00A0\" OperationType=\"1\" TaxationSystem=\"0\"", Bread(),
               "Cash=\"45\""),
       "record 1, CashierName: empty; a register prints the cashier on every receipt"},
      {Package("CashierName=\"&#9;\u2003\u202F\u3000\" OperationType=\"1\" TaxationSystem=\"0\"",
               Bread(), "Cash=\"45\""),
       "record 1, CashierName: empty; a register prints the cashier on every receipt"},
      {Package(kCashier, Fiscal("Хлеб", "1", "45", "45", "18%"), "Cash=\"45\""),
       "record 1, position 1, VATRate: \"18%\" is not a rate a register knows " + rates},
      {Package(kCashier, Fiscal("Хлеб", "1", "45", "-45", "10"), "Cash=\"45\""),
       "record 1, position 1, AmountWithDiscount: -45 is negative; a return is a receipt of "
       "OperationType 2 with the amounts sold"},
      {Package(kCashier, Fiscal("Хлеб", "0", "45", "0", "10"), "Cash=\"0\""),
       "record 1, position 1, Quantity: 0 is not above 0; leave out a position that sells "
       "nothing"},
      {Package(kCashier, Fiscal("Хлеб", "1", "45.005", "45.01", "10"), "Cash=\"45.01\""),
       "record 1, position 1, PriceWithDiscount: 45.005 has 3 decimals; money has at most 2"},
      {Package(kCashier, Fiscal("Хлеб", "1.0000001", "45", "45", "10"), "Cash=\"45\""),
       "record 1, position 1, Quantity: 1.0000001 has 7 decimals; a quantity has at most 6 (a "
       "register may round it to 1) [warning]"},
      {Package(kCashier, Fiscal("Сыр", "0.2555555", "800", "204.44", "10"), "Cash=\"204.44\""),
       "record 1, position 1, Quantity: 0.2555555 has 7 decimals; a quantity has at most 6 (a "
       "register may round it to 0.255556) [warning]"},
      {Package(kCashier, Fiscal("Салфетки", "3", "33.33", "100.01", "20"), "Cash=\"100.01\""),
       "record 1, position 1, AmountWithDiscount: 100.01 is not 3 × 33.33 = 99.99 (off by "
       "0.02; a register allows 0.015)"},
      {Package(kCashier, Fiscal("Нитки", "1.5", "0.03", "0.03", "20"), "Cash=\"0.03\""),
       "record 1, position 1, AmountWithDiscount: 0.03 is not 1.5 × 0.03 = 0.045 (off by 0.015; "
       "a register allows 0.01)"},
      {Package(kCashier, Fiscal("Нитки", "1.5", "0.03", "0.06", "20"), "Cash=\"0.06\""),
       "record 1, position 1, AmountWithDiscount: 0.06 is not 1.5 × 0.03 = 0.045 (off by 0.015; "
       "a register allows 0.01)"},
      {Package(kCashier, Fiscal("Провод", "2.000001", "1000", "20.02", "20"), "Cash=\"20.02\""),
       "record 1, position 1, AmountWithDiscount: 20.02 is not 2.000001 × 1000 = 2000.001 (off "
       "by 1979.981; a register allows 0.010000005)"},
      {Package(kCashier, Bread() + Fiscal("Молоко", "2", "89", "179.80", "10"),
               "Cash=\"224.8\""),
       "record 1, position 2, AmountWithDiscount: 179.80 is not 2 × 89 = 178.00 (off by 1.80; "
       "a register allows 0.01)"},
      {Package(kCashier, Bread(), "Cash=\"" + std::string(300, '9') + "\""),
       "record 1, Cash: 9999999999999999999999999999999999999999… (300 characters) is beyond "
       "a register's range (at most 9999999999999.99)"},
      {Package(kCashier, Bread("PaymentMethod=\"8\""), "Cash=\"45\""),
       "record 1, position 1, PaymentMethod: \"8\" is not one of 1 to 7 (4 for a full "
       "payment)"},
      {Package("CashierName=\"Иванова\" OperationType=\"sale\" TaxationSystem=\"0\"", Bread(),
               "Cash=\"45\""),
       "record 1, OperationType: \"sale\" is not 1 income, 2 return of income, 3 expense or 4 "
       "return of expense"},
      {Package("CashierName=\"Иванова\" TaxationSystem=\"0\"", Bread(), "Cash=\"45\""),
       "record 1, OperationType: missing; a receipt is 1 income, 2 return of income, 3 expense "
       "or 4 return of expense"},
      {Package(kCashier, "<FiscalString Name=\"Хлеб\" Quantity=\"1\" PriceWithDiscount=\"45\" "
                         "AmountWithDiscount=\"45\" PaymentMethod=\"4\"/>",
               "Cash=\"45\""),
       "record 1, position 1, VATRate: missing; a register needs it in every position"},
      {Package(kCashier, "<FiscalString Name=\"Хлеб\" Quantity=\"1\" PriceWithDiscount=\"45\" "
                         "AmountWithDiscount=\"45\" VATRate=\"10\"/>",
               "Cash=\"45\""),
       "record 1, position 1, PaymentMethod: missing; a register needs it in every position (4 "
       "for a full payment)"},
      {Package(kCashier, Fiscal("", "1", "45", "45", "10"), "Cash=\"45\""),
       "record 1, position 1, Name: empty; a register prints the name of every position"},
      {Package(kCashier, Fiscal(" \u00A0", "1", "45", "45", "10"), "Cash=\"45\""),
       "record 1, position 1, Name: empty; a register prints the name of every position"},
      {Package("CashierName=\"Иванова\" OperationType=\"1\" TaxationSystem=\"ОСН\"", Bread(),
               "Cash=\"45\""),
       "record 1, TaxationSystem: \"ОСН\" is not 0 general, 1 simplified on income, 2 "
       "simplified on income less expenses, 3 imputed income, 4 agricultural or 5 patent"},
      {Package("CashierName=\"Иванова\" OperationType=\"1\" TaxationSystem=\"9\"", Bread(),
               "Cash=\"45\""),
       "record 1, TaxationSystem: \"9\" is not 0 general, 1 simplified on income, 2 "
       "simplified on income less expenses, 3 imputed income, 4 agricultural or 5 patent"},
      {Package("CashierName=\"Иванова\" OperationType=\"1\"", Bread(), "Cash=\"45\""),
       "record 1, TaxationSystem: missing; only a register of a single system takes the "
       "receipt without it: give 0 general, 1 simplified on income, 2 simplified on income "
       "less expenses, 3 imputed income, 4 agricultural or 5 patent [warning]"},
      {Package(kCashier, Bread("DiscountAmount=\"-5\""), "Cash=\"45\""),
       "record 1, position 1, DiscountAmount: -5 is negative; a register prints it as a "
       "negative discount (a mark-up belongs in the price) [warning]"},
      {Package(kCashier, Bread("DiscountAmount=\"1,5\""), "Cash=\"45\""),
       "record 1, position 1, DiscountAmount: \"1,5\" is not a number; write 1.5 (digits and a "
       "dot) [warning]"},
      {Package(kCashier, Fiscal("Хлеб", "1", "100", "100", "20", "VATAmount=\"-16.67\""),
               "Cash=\"100\""),
       "record 1, position 1, VATAmount: -16.67 is negative; the tax inside an amount is never "
       "below 0 [warning]"},
      {Package(kCashier, Fiscal("Хлеб", "1", "100", "100", "20", "VATAmount=\"16.667\""),
               "Cash=\"100\""),
       "record 1, position 1, VATAmount: 16.667 has 3 decimals; money has at most 2 [warning]"},
      {Package(kCashier, Bread(), "Cash=\"45\""),
       "record 1, CorrectionData: missing; a correction receipt holds it in Parameters, with "
       "its Type, 0 (on its own initiative) or 1 (by an order of the tax authority), and the "
       "Date of the settlement corrected",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Type=\"7\" Date=\"2025-01-15T00:00:00\""),
       "record 1, CorrectionData.Type: \"7\" is not 0 (on its own initiative) or 1 (by an order "
       "of the tax authority)",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Date=\"2025-01-15T00:00:00\""),
       "record 1, CorrectionData.Type: missing; a correction is 0 (on its own initiative) or 1 "
       "(by an order of the tax authority)",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Type=\"0\" Date=\"15.01.2025\""),
       "record 1, CorrectionData.Date: \"15.01.2025\" is not a date written "
       "yyyy-MM-ddTHH:mm:ss; write 2025-01-15T00:00:00",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Type=\"0\" Date=\"2025-01-15\""),
       "record 1, CorrectionData.Date: \"2025-01-15\" is not a date written "
       "yyyy-MM-ddTHH:mm:ss; write 2025-01-15T00:00:00",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Type=\"0\" Date=\"2025-02-29T10:00:00\""),
       "record 1, CorrectionData.Date: \"2025-02-29T10:00:00\" is not a date written "
       "yyyy-MM-ddTHH:mm:ss (such as 2025-01-15T00:00:00)",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""), "Type=\"0\""),
       "record 1, CorrectionData.Date: missing; a correction gives the date of the settlement "
       "it corrects, written yyyy-MM-ddTHH:mm:ss",
       DocumentKind::kCorrection},
      {testing::WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                               "Type=\"1\" Date=\"2025-01-15T00:00:00\""),
       "record 1, CorrectionData.Number: missing; a correction by an order gives the order's "
       "number [warning]",
       DocumentKind::kCorrection},
      {Package(kCashier, Fiscal("Хлеб", "1", "45", "45", "18"), "Cash=\"45\""),
       "record 1, position 1, VATRate: 18 is no longer in force; the rate is 20 [warning]"},
      {Package(kCashier, Fiscal("Хлеб", "1", "100", "100", "20", "VATAmount=\"20\""),
               "Cash=\"100\""),
       "record 1, position 1, VATAmount: 20.00 is not 100.00 × 20 / 120 = 16.67 [warning]"},
      {Package(kCashier, Bread("CalculationSubject=\"40\""), "Cash=\"45\""),
       "record 1, position 1, CalculationSubject: \"40\" is not a subject this check knows (1 "
       "to 27, 30 to 33) [warning]"},
      {Package(kCashier, Bread("CalculationSubject=\"33\""), "Cash=\"45\""),
       "record 1, position 1, MarkingCode: missing; subject 33 is goods marked with a code "
       "[warning]"},
      {Package(kCashier, Fiscal(std::string(129, 'x'), "1", "45", "45", "10"), "Cash=\"45\""),
       "record 1, position 1, Name: 129 characters; a register prints at most 128 [warning]"},
      {Package(kCashier, "", "Cash=\"0\""),
       "record 1, Positions: no FiscalString; a receipt sells at least one position [warning]"},
      {"<?xml version=\"1.0\"?><Receipt Cashier=\"Иванова\"/>",
       "record 1: the root is <Receipt>; a register expects <CheckPackage>"},
      {Package(kCashier, Bread(), "Cash=\"45\""),
       "record 1: the root is <CheckPackage>; a register expects <Document>",
       DocumentKind::kText},
      {"Итого 45,00", "record 1: not XML (no root element at line 1, column 1)"},
      {"<CheckPackage><Positions></CheckPackage>",
       "record 1: not XML (</CheckPackage> closes <Positions> at line 1, column 26)"},
  };
  for (const FaultCase& c : cases) {
    // The kind comes from the row, since the same document can be right as one kind and wrong as
    // another: a sound receipt checked as a correction lacks its CorrectionData, and checked as
    // text has the wrong root.
    EXPECT_EQ(Lines(CheckDocument(c.document, c.kind)), std::vector<std::string>{c.line})
        << c.document;
  }
}

// Each amount is the largest a register takes, so no position is at fault by itself and only their
// sum leaves the range.
TEST(ReceiptCheck, AmountsBeyondTheRangeAddUpToAFindingNotAnOverflow) {
  std::string positions;
  // Two positions are already beyond the range. The third shows that the finding is made once for
  // the document and not again for each position after the limit is passed.
  for (int i = 0; i < 3; ++i) {
    positions += Fiscal("Слиток", "1", "9999999999999.99", "9999999999999.99", "none");
  }
  const CheckedDocument checked =
      CheckDocument(Package(kCashier, positions, "Cash=\"1\""), DocumentKind::kReceipt);
  // Cash of 1 is far below the amounts, yet no line says the payments are short: without a total
  // there is nothing to compare them with.
  EXPECT_EQ(Lines(checked), std::vector<std::string>{
                                "record 1, Positions: the amounts add up to more than a "
                                "register's range (at most 9999999999999.99)"});
  // The total is left without a value, so a caller has to test for one before using it and cannot
  // take a partial sum for the real one.
  EXPECT_EQ(checked.totals.total, std::nullopt);
}

// Thousands of positions in a document of megabytes, and elements nested a hundred thousand
// deep: read in one pass, whatever the size (a slow pass would meet ctest's timeout).
TEST(ReceiptCheck, LargeAndDeepDocumentsAreRead) {
  // Many elements side by side and many inside each other strain a reader differently: the first
  // shows work that grows faster than the size, the second shows a call for each level, which
  // could use up the stack.
  constexpr int kPositions = 50000;
  constexpr int kDepth = 100000;
  std::string positions;
  for (int i = 0; i < kPositions; ++i) positions += Bread();
  std::string deep;
  // The opening tags come first and the same number of closing ones after them, so the elements
  // nest and the document stays well-formed. The name is unknown to the checker, which must pass
  // over the whole tree without a finding.
  for (int i = 0; i < kDepth; ++i) deep += "<Deeper>";
  for (int i = 0; i < kDepth; ++i) deep += "</Deeper>";
  // The nested elements stand after the last position, still within the positions passed to
  // Package. The cash is the exact total, 45 × 50000 = 2250000, so the payments raise nothing.
  const std::string document =
      Package(kCashier, positions + deep, "Cash=\"" + std::to_string(45 * kPositions) + "\"");
  // Makes sure the document really is above 5 MiB, 5242880 bytes. Should the text of a position
  // get shorter, the test stops here and does not go on with a smaller load than it is meant to
  // have.
  ASSERT_GT(document.size(), size_t{5} << 20);
  const CheckedDocument checked = CheckDocument(document, DocumentKind::kReceipt);
  EXPECT_EQ(Lines(checked), std::vector<std::string>{});
  // Counts the positions alone; the nested elements must not be taken for any. An empty list of
  // lines would not show positions lost on the way.
  EXPECT_EQ(checked.reading.document.positions.size(), size_t{kPositions});
  // 4500 kopecks for each position, 225000000 in all. The factor is made 64 bits wide before the
  // product is formed, so raising the number of positions does not overflow an int.
  EXPECT_EQ(checked.totals.total, int64_t{4500} * kPositions);
}

// Checks the totals of one document by hand-worked figures, then reads it again to see that a call
// leaves nothing behind that alters the next one's lines.
TEST(ReceiptCheck, SameDocumentSameFindingsAndTotals) {
  const std::string document =
      Package(kCashier, Bread() + Fiscal("Молоко 3,2%", "2", "89.9", "179.8", "10"),
              "Cash=\"200\" ElectronicPayment=\"50\"");
  const CheckedDocument first = CheckDocument(document, DocumentKind::kReceipt);
  // In kopecks: 45.00 + 179.80 = 224.80.
  EXPECT_EQ(first.totals.total, 22480);
  // 200 in cash and 50 by card make 250.00, and 250.00 - 224.80 = 25.20 goes back.
  EXPECT_EQ(first.totals.change, 2520);
  // Both positions have the rate 10, so their tax is gathered in one entry. This check ends the
  // test if it fails, because the next line reads the first entry.
  ASSERT_EQ(first.totals.vat.size(), 1u);
  // The tax of each position in whole kopecks: 4500 × 10 / 110 = 409.09 gives 409, and 17980 × 10
  // / 110 = 1634.55 gives 1635. Together they are 2044.
  EXPECT_EQ(first.totals.vat[0].kopecks, 409 + 1635);
  // The same string is given again, and the lines have to match in text and in order.
  EXPECT_EQ(Lines(CheckDocument(document, DocumentKind::kReceipt)), Lines(first));
}

// A value is quoted back in its line, so control characters in it could move the cursor or start a
// line that looks like a finding of another record. They must come out as visible symbols, and the
// finding must stay one line.
TEST(ReceiptCheck, TextThatWouldActOnTheTerminalIsShownAsSymbols) {
  // The control characters are written as character references because an XML reader turns a plain
  // line break inside an attribute into a space, and the test would then have no line break to
  // show. U+009B begins a terminal command, and 2J after it clears the screen.
  const std::string document =
      Package(kCashier, Bread(), "Cash=\"&#x9B;2J&#10;record 9: fine&#13;\"");
  // Line feed and carriage return have symbols of their own, U+240A and U+240D; U+009B comes out
  // as the replacement character U+FFFD. The printable text around them is kept as it is. No
  // corrected number is offered, as the value holds none that could be meant.
  EXPECT_EQ(Lines(CheckDocument(document, DocumentKind::kReceipt)),
            std::vector<std::string>{"record 1, Cash: \"\uFFFD2J\u240Arecord 9: fine\u240D\" is "
                                     "not a number (digits and a dot, such as 1234.50)"});
}

}  // namespace
}  // namespace orvane::host
