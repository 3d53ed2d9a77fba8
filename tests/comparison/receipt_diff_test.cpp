// Pairs of runs and the exact lines of their differences: the same receipts written another
// way give none, and each real change gives the lines that name it, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/comparison/run_comparison.h"
#include "host/logs/log_stream.h"
#include "host/logs/windows1251.h"
#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

// The difference lines of two sides, an error last.
std::vector<std::string> LinesOf(const ComparisonRequest& request, ComparisonCount& count) {
  std::vector<std::string> lines;
  // The callback turns each difference into its line as it is reported and returns true, so the
  // comparison goes on to the next one; the cases that expect several lines rest on this. `count`
  // belongs to the caller, who can read its summary afterwards.
  const auto error = CompareRuns(
      request,
      [&lines](const DocumentPair& pair, const Difference& difference) {
        lines.push_back(DifferenceLine(pair, difference));
        return true;
      },
      count);
  // A failure becomes one more line after the differences already told, so a test can expect it in
  // the same list. The case with "cashiername" to ignore does so: its error line comes first, then
  // a summary of zeros.
  if (error) lines.push_back("error: " + error->message);
  return lines;
}

using testing::Fiscal;
using testing::Package;
using testing::WithCorrection;

// A record of a run: its operation's title and its document (none for an operation that
// carries none).
struct Record {
  std::string title;
  std::string document;
};

Record Sale(const std::string& document) { return {"Фискализация чека", document}; }
Record Correction(const std::string& document) { return {"Фискализация чека коррекции", document}; }
// With its empty document, LogOf writes the title line alone. Such a record takes a record number
// but no receipt number: one put before a sale makes that sale record 2 and still receipt 1.
const Record kShiftOpened{"Открытие смены", ""};

// UTF-8 in Windows-1251, as the component writes its log.
std::string Windows1251(const std::string& utf8) {
  // Built once, on the first call, and kept for the later ones. It turns the host's own decoder
  // round: each byte from 0x80 to 0xFF is decoded to its UTF-8 text, and that text becomes the key
  // that leads back to the byte. ASCII needs no entry, since it is copied as it is.
  static const std::map<std::string, char> bytes = [] {
    std::map<std::string, char> table;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      std::string character;
      AppendWindows1251(std::string(1, static_cast<char>(byte)), Decoding::kText, character);
      table[character] = static_cast<char>(byte);
    }
    return table;
  }();
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The lead byte tells how many bytes the character takes. "Х" (U+0425) is D0 A5 in UTF-8: 0xD0
    // is below 0xE0, so two bytes are taken and looked up together. The input must be valid UTF-8,
    // for a stray continuation byte would be counted as the lead of two.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string character = utf8.substr(at, length);
    // `at` throws std::out_of_range for a character the code page does not have, so a fixture with
    // such a character stops its test instead of writing some other byte into the log.
    out += length == 1 ? character[0] : bytes.at(character);
    at += length;
  }
  return out;
}

// The log of the records as the component writes it, or, `savedAnew`, as a copy saved in
// UTF-8 holds it.
std::string LogOf(const std::vector<Record>& records, bool savedAnew = false) {
  std::string log;
  for (const Record& record : records) {
    // The dashes and the title make the line that opens a record; the document, if there is one,
    // follows on the next line and runs up to the next such line or the end of the log.
    log += std::string(15, '-') + record.title + std::string(17, '-') + "\n";
    if (!record.document.empty()) log += record.document + "\n";
  }
  std::string crlf;
  // Line ends are widened after the encoding, byte by byte. This holds for both encodings, because
  // the bytes of a character outside ASCII are all 0x80 or above and none can be taken for '\n'.
  // Line breaks inside a document become "\r\n" as well.
  for (char c : savedAnew ? log : Windows1251(log)) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return crlf;
}

class RunsCompared : public ::testing::Test {
 protected:
  // The folder carries the name of the running test, so tests of this fixture do not meet in one
  // folder. It is emptied before use, because a run that broke off before TearDown may have left
  // its files there.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvane-diff-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // Binary mode keeps the "\r\n" of LogOf as it is; text mode on Windows would write "\r\r\n".
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Folders within `name` must exist already, since opening a file
    // does not create them.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.u8string();
  }

  // The difference lines, then the summary.
  std::vector<std::string> Lines(const std::vector<Record>& expected,
                                 const std::vector<Record>& actual,
                                 const IgnoredAttributes& ignored = {}) {
    ComparisonCount count;
    // Both logs have fixed names, so a second call within one test writes over the files of the
    // first. The summary is taken only after this statement, when the comparison has filled
    // `count`.
    std::vector<std::string> lines =
        LinesOf({Write("expected.log", LogOf(expected)), Write("actual.log", LogOf(actual)),
                 ignored},
                count);
    lines.push_back(count.Summary());
    return lines;
  }

  // A pair of runs and the lines they must give.
  struct PairCase {
    const char* what;
    std::vector<Record> expected, actual;
    IgnoredAttributes ignored;
    // Compared whole and in order, with the summary as the last entry: a line too many fails a
    // case just as a missing one does.
    std::vector<std::string> lines;
  };

  // EXPECT and not ASSERT, so one failing case does not hide those after it in the table; `what`
  // tells which one failed.
  void ExpectLines(const PairCase& test) {
    EXPECT_EQ(Lines(test.expected, test.actual, test.ignored), test.lines) << test.what;
  }

  fs::path folder_;
};

// Written out here, since the lines below quote them.
const std::string kCashier =
    "CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"0\"";
const std::string kBread =
    "<FiscalString Name=\"Хлеб ржаной\" Quantity=\"1\" PriceWithDiscount=\"45\" "
    "AmountWithDiscount=\"45\" VATRate=\"10\" PaymentMethod=\"4\"/>";
// The sale most cases start from. It is put together when the program starts, from the two strings
// above, and must stay below them: constants of one file are initialized in the order they are
// written.
const std::string kSale = Package(kCashier, kBread, "Cash=\"45\"");

// The parameters with one attribute written otherwise.
std::string CashierWith(const std::string& from, const std::string& to) {
  // Replaces the first occurrence of `from`, which must be in kCashier: otherwise `find` gives
  // npos and `replace` throws std::out_of_range, so a misspelt fragment cannot pass unnoticed as
  // unchanged parameters.
  std::string parameters = kCashier;
  return parameters.replace(parameters.find(from), from.size(), to);
}

// The same sale written as another application writes it: trailing zeros, the attributes in
// another order, other white space and line breaks, a character reference, and the payments
// it does not make written as 0.
const std::string kSaleWrittenOtherwise =
    "<?xml version='1.0' encoding='UTF-8'?>\n<CheckPackage>\n  <Parameters OperationType=\"1\"\n"
    "    TaxationSystem=\"0\" CashierName=\"&#1048;ванова А. А.\" />\n  <Positions>\n"
    "    <FiscalString PaymentMethod=\"4\" VATRate=\"10\"\n"
    "      AmountWithDiscount=\"45.00\" PriceWithDiscount=\"045.0\" Quantity=\"1.000\"\n"
    "      Name=\"Хлеб ржаной\"></FiscalString>\n  </Positions>\n"
    "  <Payments ElectronicPayment=\"0\" Cash=\"45.00\" Barter=\"0.00\" />\n</CheckPackage>\n";

// Elements nested `depth` deep, the innermost with an attribute of this value.
std::string Nested(int depth, const std::string& value) {
  // There are depth - 1 outer elements around the innermost one. At depth 40 that is 39 times
  // "<x>", 117 characters, then the 6 of "<y v=\"", so the value starts at column 124, the column
  // the case of deep nesting expects.
  std::string document;
  for (int i = 1; i < depth; ++i) document += "<x>";
  document += "<y v=\"" + value + "\"/>";
  for (int i = 1; i < depth; ++i) document += "</x>";
  return document;
}

std::string Milk() { return Fiscal("Молоко 3,2%", "2", "89.9", "179.8", "10"); }

// The ten differ in the product's name alone, from "Товар 1" to "Товар 10"; price, amount and
// payment are the same in all of them. A pair lined up wrongly would therefore show as a changed
// Name.
std::vector<Record> TenSales() {
  std::vector<Record> sales;
  for (int i = 1; i <= 10; ++i) {
    sales.push_back(Sale(Package(
        kCashier, Fiscal("Товар " + std::to_string(i), "1", "10", "10", "20"), "Cash=\"10\"")));
  }
  return sales;
}

std::vector<Record> TenSalesWithOneMore() {
  std::vector<Record> sales = TenSales();
  // Put before index 5, so it is receipt 6 and the old sixth becomes the seventh. Its three
  // positions, 45 + 179.8 + 1025.2, come to the 1250 paid in cash, which the expected line shows
  // as "ИТОГ 1 250.00".
  sales.insert(
      sales.begin() + 5,
      Sale(Package(kCashier, kBread + Milk() + Fiscal("Сыр", "1", "1025.2", "1025.2", "10"),
                   "Cash=\"1250\"")));
  return sales;
}

// A sale of one bread and a barcode, as a correction receipt of this date.
std::string CorrectedSale(const std::string& date, const std::string& barcodeType) {
  // The document holds two attributes called Type, one in the correction's data and one in the
  // barcode. That lets the cases tell a bare "Type" to ignore, which covers the barcode's, from
  // "CorrectionData/Date", which leaves it compared.
  return WithCorrection(
      Package(kCashier, kBread + "<Barcode Type=\"" + barcodeType + "\" ValueBase64=\"MTIz\"/>",
              "Cash=\"45\""),
      "Type=\"0\" Date=\"" + date + "\"");
}

// Three sales of one product each, named as given.
std::vector<Record> ThreeSales(const std::string& bread, const std::string& milk,
                               const std::string& cheese) {
  // Quantities and amounts are fixed and differ between the three, while the names come from the
  // caller. Two calls with other names thus give sales that can still be matched by everything
  // except the product's name.
  return {Sale(Package(kCashier, Fiscal(bread, "1", "45", "45", "10"), "Cash=\"45\"")),
          Sale(Package(kCashier, Fiscal(milk, "2", "89.9", "179.8", "10"), "Cash=\"179.8\"")),
          Sale(Package(kCashier, Fiscal(cheese, "1", "100", "100", "10"), "Cash=\"100\""))};
}

// The smallest pair of runs that shows each fault of a comparison: two receipts a register
// prints differently that compared as the same, or a line a person could not act on.
TEST_F(RunsCompared, EachFaultsSmallestPairIsTold) {
  // The water goes in at index 1, so from there on the actual receipts are one ahead: expected 2
  // and 3 belong with actual 3 and 4, and their lines have to name both numbers.
  std::vector<Record> insertedAmongRenamed = ThreeSales("Хлеб", "Молоко", "Сыр");
  insertedAmongRenamed.insert(
      insertedAmongRenamed.begin() + 1,
      Sale(Package(kCashier, Fiscal("Вода", "1", "30", "30", "20"), "Cash=\"30\"")));
  // A place is written once when receipt and record numbers agree on both sides, and for each side
  // when they do not. Names to ignore are matched by case: "cashiername" is not found though the
  // sale has CashierName, and the error tells of this first name only. Where two texts look alike,
  // the first differing character is given: in "Хлеб ржаной" the space is character 5, U+0020
  // against U+00A0.
  const PairCase cases[] = {
      {"unknown elements of other names are not one element changed",
       {Sale(Package(kCashier, kBread + "<Foo Text=\"a\"/>", "Cash=\"45\""))},
       {Sale(Package(kCashier, kBread + "<Bar Text=\"a\"/>", "Cash=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), Foo 1 removed: Text=\"a\"",
        "receipt 1 (record 1 on both sides), Bar 1 added: Text=\"a\"",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"an excise and a fraction compare by their values",
       {Sale(Package(kCashier,
                     Fiscal("Вино", "1", "500", "500", "20", "ExciseAmount=\"5\"") +
                         "<FractionalQuantity Numerator=\"1\" Denominator=\"2\"/>",
                     "Cash=\"500\""))},
       {Sale(Package(kCashier,
                     Fiscal("Вино", "1", "500", "500", "20", "ExciseAmount=\"5.00\"") +
                         "<FractionalQuantity Numerator=\"1.0\" Denominator=\"02\"/>",
                     "Cash=\"500\""))},
       {},
       {"receipts compared: 1, changed: 0, added: 0, removed: 0"}},
      {"an excise changed",
       {Sale(Package(kCashier, Fiscal("Вино", "1", "500", "500", "20", "ExciseAmount=\"5\""),
                     "Cash=\"500\""))},
       {Sale(Package(kCashier, Fiscal("Вино", "1", "500", "500", "20", "ExciseAmount=\"6\""),
                     "Cash=\"500\""))},
       {},
       {"receipt 1 (record 1 on both sides), position 1 \"Вино\", ExciseAmount: 5.00 → 6.00",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a receipt inserted where every product is renamed is one added",
       ThreeSales("Хлеб ржаной", "Молоко 3,2%", "Сыр российский"),
       insertedAmongRenamed,
       {},
       {"receipt 1 (record 1 on both sides), position 1 \"Хлеб ржаной\", Name: "
        "\"Хлеб ржаной\" → \"Хлеб\"",
        "ACTUAL receipt 2 (record 2) added: ПРИХОД, 1 position, ИТОГ 30.00",
        "EXPECTED receipt 2 (record 2) and ACTUAL receipt 3 (record 3), position 1 "
        "\"Молоко 3,2%\", Name: \"Молоко 3,2%\" → \"Молоко\"",
        "EXPECTED receipt 3 (record 3) and ACTUAL receipt 4 (record 4), position 1 "
        "\"Сыр российский\", Name: \"Сыр российский\" → \"Сыр\"",
        "receipts compared: 3, changed: 3, added: 1, removed: 0"}},
      {"an ignored date of a correction leaves a barcode's type compared",
       {Correction(CorrectedSale("2026-12-24T10:00:00", "EAN13"))},
       {Correction(CorrectedSale("2026-12-25T10:00:00", "QR"))},
       {"CorrectionData/Date"},
       {"receipt 1 (record 1 on both sides), barcode 1, Type: \"EAN13\" → \"QR\"",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a bare name is ignored wherever it stands",
       {Correction(CorrectedSale("2026-12-24T10:00:00", "EAN13"))},
       {Correction(CorrectedSale("2026-12-24T10:00:00", "QR"))},
       {"Type"},
       {"receipts compared: 1, changed: 0, added: 0, removed: 0"}},
      {"a name to ignore that no document holds",
       {Sale(kSale)},
       {Sale(kSale)},
       {"cashiername", "Parameters.CashierName"},
       {"error: --ignore cashiername: no document on either side holds such an attribute (an "
        "attribute's name, or Element/Attribute)",
        "receipts compared: 0, changed: 0, added: 0, removed: 0"}},
      {"a no-break space and a Latin letter by their code points",
       {Sale(kSale), Sale(kSale)},
       {Sale(Package(kCashier, Fiscal("Хлеб\u00A0ржаной", "1", "45", "45", "10"), "Cash=\"45\"")),
        Sale(Package(kCashier, Fiscal("Xлеб ржаной", "1", "45", "45", "10"), "Cash=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), position 1 \"Хлеб ржаной\", Name: "
        "\"Хлеб ржаной\" → \"Хлеб\u00A0ржаной\" (character 5: U+0020 → U+00A0)",
        "receipt 2 (record 2 on both sides), position 1 \"Хлеб ржаной\", Name: "
        "\"Хлеб ржаной\" → \"Xлеб ржаной\" (character 1: U+0425 → U+0058)",
        "receipts compared: 2, changed: 2, added: 0, removed: 0"}},
      {"a quote inside a value",
       {Sale(Package(kCashier, kBread + "<TextString Text=\"a&quot;b\"/>", "Cash=\"45\""))},
       {Sale(Package(kCashier, kBread + "<TextString Text=\"a\"/>", "Cash=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), text line 1, Text: \"a\\\"b\" → \"a\"",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
  };
  for (const PairCase& test : cases) ExpectLines(test);
}

TEST_F(RunsCompared, PairsGiveTheirExactLines) {
  // A payment that is not written counts as 0.00, so moving 45 from cash to card gives two lines.
  // A number that does not read is shown quoted, as "1,5", beside a plain 1.5. Columns count
  // characters from 1, not bytes: "Спасибо за покупку" has 18, so the added "!" is at 19;
  // "<CheckPackage><Parameters>" has 26, so the wrong closing tag is at 27.
  const PairCase cases[] = {
      {"the same receipt written two ways",
       {Sale(kSale)},
       {Sale(kSaleWrittenOtherwise)},
       {},
       {"receipts compared: 1, changed: 0, added: 0, removed: 0"}},
      {"one quantity changed",
       {Sale(Package(kCashier, kBread + Milk(), "Cash=\"224.8\""))},
       {Sale(Package(kCashier, kBread + Fiscal("Молоко 3,2%", "3", "89.9", "179.8", "10"),
                     "Cash=\"224.8\""))},
       {},
       {"receipt 1 (record 1 on both sides), position 2 \"Молоко 3,2%\", Quantity: 2 → 3",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a position inserted, a record without a document before the receipt",
       {Sale(Package(kCashier, kBread + Fiscal("Сыр", "1", "100", "100", "10"), "Cash=\"145\""))},
       {kShiftOpened,
        Sale(Package(kCashier, kBread + Milk() + Fiscal("Сыр", "1", "100", "100", "10"),
                     "Cash=\"145\""))},
       {},
       {"receipt 1 (EXPECTED record 1, ACTUAL record 2), position 2 \"Молоко 3,2%\" added: "
        "\"Молоко 3,2%\", 2 × 89.90 = 179.80",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a receipt added in the middle of ten",
       TenSales(),
       TenSalesWithOneMore(),
       {},
       {"ACTUAL receipt 6 (record 6) added: ПРИХОД, 3 positions, ИТОГ 1 250.00",
        "receipts compared: 10, changed: 0, added: 1, removed: 0"}},
      {"a receipt removed from the middle of ten",
       TenSalesWithOneMore(),
       TenSales(),
       {},
       {"EXPECTED receipt 6 (record 6) removed: ПРИХОД, 3 positions, ИТОГ 1 250.00",
        "receipts compared: 10, changed: 0, added: 0, removed: 1"}},
      {"a payment moved from cash to card",
       {Sale(Package(kCashier, kBread, "Cash=\"45\""))},
       {Sale(Package(kCashier, kBread, "ElectronicPayment=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), Payments, Cash: 45.00 → 0.00",
        "receipt 1 (record 1 on both sides), Payments, ElectronicPayment: 0.00 → 45.00",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a sale that became a return",
       {Sale(kSale)},
       {Sale(Package(CashierWith("OperationType=\"1\"", "OperationType=\"2\""), kBread,
                     "Cash=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), Parameters, OperationType: 1 (ПРИХОД) → "
        "2 (ВОЗВРАТ ПРИХОДА)",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a full payment that became an advance",
       {Sale(kSale)},
       {Sale(Package(kCashier, Fiscal("Хлеб ржаной", "1", "45", "45", "10", "PaymentMethod=\"3\""),
                     "Cash=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), position 1 \"Хлеб ржаной\", PaymentMethod: "
        "4 (ПОЛНЫЙ РАСЧЕТ) → 3 (АВАНС)",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a changed attribute that is ignored",
       {Sale(kSale), Correction(WithCorrection(kSale))},
       {Sale(Package(CashierWith("Иванова А. А.", "Петрова Б. Б."), kBread, "Cash=\"45\"")),
        Correction(WithCorrection(
            Package(CashierWith("Иванова А. А.", "Петрова Б. Б."), kBread, "Cash=\"45\""),
            "Type=\"0\" Number=\"12\" Description=\"Не пробит чек\" "
            "Date=\"2026-12-25T09:30:00\""))},
       {"CashierName", "Date"},
       {"receipts compared: 2, changed: 0, added: 0, removed: 0"}},
      {"the same attribute not ignored",
       {Sale(kSale)},
       {Sale(Package(CashierWith("Иванова А. А.", "Петрова Б. Б."), kBread, "Cash=\"45\""))},
       {},
       {"receipt 1 (record 1 on both sides), Parameters, CashierName: \"Иванова А. А.\" → "
        "\"Петрова Б. Б.\"",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a receipt and a correction receipt are different kinds",
       {Sale(kSale)},
       {Correction(WithCorrection(kSale))},
       {},
       {"EXPECTED receipt 1 (record 1) removed: ПРИХОД, 1 position, ИТОГ 45.00",
        "ACTUAL receipt 1 (record 1) added: ЧЕК КОРРЕКЦИИ, ПРИХОД, 1 position, ИТОГ 45.00",
        "receipts compared: 0, changed: 0, added: 1, removed: 1"}},
      {"unknown attributes and numbers that do not read compare as text",
       {Sale(Package(kCashier + " AdditionalAttribute=\"045\"",
                     Fiscal("Сыр", "1,5", "100", "150", "10"), "Cash=\"150\""))},
       {Sale(Package(kCashier + " AdditionalAttribute=\"45\"",
                     Fiscal("Сыр", "1.5", "100", "150", "10"), "Cash=\"150\""))},
       {},
       {"receipt 1 (record 1 on both sides), Parameters, AdditionalAttribute: \"045\" → \"45\"",
        "receipt 1 (record 1 on both sides), position 1 \"Сыр\", Quantity: \"1,5\" → 1.5",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"documents that are not XML on either side, by their text",
       {{"Печать текста", "Итого 45,00\nСпасибо за покупку"}},
       {{"Печать текста", "Итого 45,00\nСпасибо за покупку!"}},
       {},
       {"document 1 (record 1 on both sides), text at line 2, column 19: \"\" → \"!\"",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"documents nested deeper than a receipt, by their text",
       {Sale(Nested(40, "a"))},
       {Sale(Nested(40, "b"))},
       {},
       {"receipt 1 (record 1 on both sides), text at line 1, column 124: "
        "\"a\\\"/></x></x></x></x></x></x></x></x></x>…\""
        " → \"b\\\"/></x></x></x></x></x></x></x></x></x>…\"",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
      {"a document that is not XML on one side",
       {Sale(kSale)},
       {Sale("<CheckPackage><Parameters></CheckPackage>")},
       {},
       {"receipt 1 (record 1 on both sides), document: ПРИХОД, 1 position, ИТОГ 45.00 → not XML "
        "(</CheckPackage> closes <Parameters> at line 1, column 27)",
        "receipts compared: 1, changed: 1, added: 0, removed: 0"}},
  };
  for (const PairCase& test : cases) ExpectLines(test);
}

// A change and an insertion side by side: the changed receipt stays paired with its own.
TEST_F(RunsCompared, AChangedReceiptBesideAnAddedOneStaysPaired) {
  const std::string cheese =
      Package(kCashier, Fiscal("Сыр", "1", "100", "100", "10"), "Cash=\"100\"");
  // Pairing by position would set the bread sale against the milk sale. The bread sale paid with
  // 50 shares its position and parameters with the expected one, so that is its pair: the milk
  // sale is told as added and only the cash as changed.
  EXPECT_EQ(
      Lines({Sale(kSale), Sale(cheese)},
            {Sale(Package(kCashier, Milk(), "Cash=\"179.8\"")),
             Sale(Package(kCashier, kBread, "Cash=\"50\"")), Sale(cheese)}),
      (std::vector<std::string>{"ACTUAL receipt 1 (record 1) added: ПРИХОД, 1 position, "
                                "ИТОГ 179.80",
                                "EXPECTED receipt 1 (record 1) and ACTUAL receipt 2 (record 2), "
                                "Payments, Cash: 45.00 → 50.00",
                                "receipts compared: 2, changed: 1, added: 1, removed: 0"}));
}

// The differences of two sides at these paths.
std::vector<std::string> FileLines(const std::string& expected, const std::string& actual) {
  // The count is dropped, so unlike Lines this gives no summary, and an empty result means neither
  // a difference nor an error. The paths may lead to a log, a single document or a folder of them.
  ComparisonCount count;
  return LinesOf({expected, actual, {}}, count);
}

// Runs of many receipts, each of its own quantity, where the actual run has every product
// renamed and receipts inserted evenly: each receipt is one changed line (its name), each
// insert one added line, however many inserts there are for a search through the whole.
TEST_F(RunsCompared, InsertsAmongRenamedReceiptsAreOneAddedLineEach) {
  struct Case {
    size_t receipts, inserts;
  };
  // With a price of 1 the amount and the cash equal the quantity, so the quantity alone makes a
  // receipt distinct. It is what still ties a renamed receipt to its own.
  const auto sale = [](const std::string& name, size_t quantity) {
    const std::string amount = std::to_string(quantity);
    return Sale(Package(kCashier, Fiscal(name, amount, "1", amount, "20"),
                        "Cash=\"" + amount + "\""));
  };
  for (const Case test : {Case{100000, 1}, Case{100000, 16383}, Case{200000, 20000}}) {
    std::vector<Record> expected, actual;
    // One insert falls in the middle of each stretch of this many receipts. For 16383 among 100000
    // the division gives 6, so inserts come before receipts 3, 9, 15 and so on, counted from 0.
    const size_t every = test.receipts / test.inserts;
    for (size_t i = 0; i < test.receipts; ++i) {
      // The second condition stops at the wanted number, since the division rounds down. With
      // stretches of 6, the 100000 receipts have 16667 places where i % 6 is 3, and without it
      // 16667 would go in instead of 16383.
      if (i % every == every / 2 && i / every < test.inserts) {
        // Quantities from 1000000 up lie above those of the receipts, which end at 200000, so an
        // insert never shares its quantity with a receipt it could be paired with.
        actual.push_back(sale("Вода", 1000000 + i));
      }
      expected.push_back(sale("Товар " + std::to_string(i), i + 1));
      actual.push_back(sale("Продукт " + std::to_string(i), i + 1));
    }
    const ComparisonRequest request{Write("expected.log", LogOf(expected)),
                                    Write("actual.log", LogOf(actual)), {}};
    size_t changedLines = 0, addedLines = 0, otherLines = 0;
    ComparisonCount count;
    const auto error = CompareRuns(
        request,
        [&](const DocumentPair&, const Difference& difference) {
          const bool renamed = difference.change == Difference::Change::kChanged &&
                               difference.attribute == "Name";
          // An empty `where` marks a whole receipt as added. A position added inside a receipt has
          // a place and falls among the other lines, as does anything removed, and there must be
          // none of those.
          const bool added = difference.change == Difference::Change::kAdded &&
                             difference.where.empty();
          (renamed ? changedLines : added ? addedLines : otherLines) += 1;
          return true;
        },
        count);
    EXPECT_FALSE(error);
    EXPECT_EQ(changedLines, test.receipts) << test.inserts << " among " << test.receipts;
    EXPECT_EQ(addedLines, test.inserts) << test.inserts << " among " << test.receipts;
    EXPECT_EQ(otherLines, 0u) << test.inserts << " among " << test.receipts;
    // Nothing may have been paired merely by its order: the equal quantities have to be enough to
    // find each pair.
    EXPECT_TRUE(count.inOrder.empty()) << test.inserts << " among " << test.receipts;
  }
}

// A log saved anew in UTF-8 against the component's own: read again where they differ, in
// its own encoding, and how it reads said once.
TEST_F(RunsCompared, ALogSavedInUtf8IsReadAgainInItsEncoding) {
  std::vector<std::string> notes;
  // The function holds a reference to the local `notes`, so it must be taken off again before the
  // test ends. The checks before that are EXPECT, which do not leave the test early when they
  // fail.
  SetLogNotes([&notes](const std::string& note) { notes.push_back(note); });
  std::vector<Record> expected = TenSales(), actual = TenSalesWithOneMore();
  // Brings the sides to 210 and 211 receipts, so that one difference stands near the start and the
  // other at the very end, with a long equal stretch between them.
  for (size_t i = 0; i < 200; ++i) {
    expected.push_back(TenSales()[i % 10]);
    actual.push_back(TenSales()[i % 10]);
  }
  // The last receipt was "Товар 10", as 199 % 10 is 9, the tenth sale. Only its name changes, so
  // it stays paired with the expected receipt 210.
  actual.back() =
      Sale(Package(kCashier, Fiscal("Товар 99", "1", "10", "10", "20"), "Cash=\"10\""));
  ComparisonCount count;
  EXPECT_EQ(LinesOf({Write("expected.log", LogOf(expected)),
                     Write("actual.log", LogOf(actual, true)), {}},
                    count),
            (std::vector<std::string>{
                "ACTUAL receipt 6 (record 6) added: ПРИХОД, 3 positions, ИТОГ 1 250.00",
                "EXPECTED receipt 210 (record 210) and ACTUAL receipt 211 (record 211), "
                "position 1 \"Товар 10\", Name: \"Товар 10\" → \"Товар 99\""}));
  SetLogNotes(nullptr);
  // The sides differ in two places, the added receipt and the last one, yet a single note is
  // expected.
  EXPECT_EQ(notes.size(), 1u);
}

// A C1 control character (U+0097) in a document that is not XML, which a log in
// Windows-1251 cannot carry but a document saved on its own can.
TEST_F(RunsCompared, ADocumentsControlCharacterIsShownAsTheOtherViewsShowIt) {
  // Both documents go to disk as they are, without LogOf, so the character arrives as its UTF-8
  // bytes. A side that is a single document is named in the line by its file, not by a record
  // number.
  EXPECT_EQ(FileLines(Write("expected.xml", kSale),
                      Write("actual.xml", "<CheckPackage><Parameters></Param\u0097>")),
            (std::vector<std::string>{
                "receipt 1 (EXPECTED expected.xml, ACTUAL actual.xml), document: ПРИХОД, "
                "1 position, ИТОГ 45.00 → not XML (</Param\uFFFD> closes <Parameters> at line 1, "
                "column 27)"}));
}

// A folder's documents in the order a person numbers them: 2.xml before 10.xml.
TEST_F(RunsCompared, AFoldersNumbersGoByTheirValue) {
  const std::vector<Record> sales = TenSales();
  // Made before the loop, because Write does not create folders.
  fs::create_directories(folder_ / "run");
  for (size_t i = 0; i < sales.size(); ++i) {
    Write("run/" + std::to_string(i + 1) + ".xml", sales[i].document);
  }
  // The log holds the same sales in the order 1 to 10. If the names were sorted as text, 10.xml
  // would follow 1.xml, and every sale from the second on would stand one place off and give
  // lines.
  EXPECT_EQ(FileLines((folder_ / "run").u8string(), Write("run.log", LogOf(sales))),
            std::vector<std::string>());
}

TEST_F(RunsCompared, ASideThatCannotBeReadIsNamed) {
  const std::string log = Write("run.log", LogOf({Sale(kSale)}));
  const std::string missing = (folder_ / "missing.log").u8string();
  const std::string noLog = Write("notes.log", "just some text\r\n");
  const std::string whole = LogOf({Sale(kSale), Sale(kSale)});
  // Takes off the final line break and the end of the second document. The first record stays
  // whole, so the message has to name record 2.
  const std::string cut = Write("cut.log", whole.substr(0, whole.size() - 20));
  struct Case {
    std::string expected, actual, message;
  };
  // The folder itself serves as a side too: by now it holds three logs but no .xml file, which is
  // what its message says.
  const Case cases[] = {
      {missing, log, "EXPECTED: cannot read " + missing + ": "},
      {log, missing, "ACTUAL: cannot read " + missing + ": "},
      {log, noLog, "ACTUAL: " + noLog + " holds no log records"},
      {folder_.u8string(), log, "EXPECTED: " + folder_.u8string() + " holds no .xml documents"},
      {log, cut, "ACTUAL: " + cut + " ends inside record 2: its document is cut short"},
  };
  for (const Case& test : cases) {
    ComparisonCount count;
    const auto error = CompareRuns(
        {test.expected, test.actual, {}}, [](auto&&...) { return true; }, count);
    // ASSERT here, because the next line reads through `error` and must not be reached without
    // one.
    ASSERT_TRUE(error) << test.message;
    // Only the start is compared. The messages for the missing file end at the colon, so the
    // reason that follows is left open, as it may differ from one system to another.
    EXPECT_EQ(error->message.substr(0, test.message.size()), test.message);
  }
}

}  // namespace
}  // namespace orvane::host
