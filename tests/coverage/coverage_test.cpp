#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/coverage/coverage.h"
#include "host/coverage/coverage_report.h"
#include "host/receipts/receipt_values.h"
#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Bread;
using testing::Fiscal;
using testing::kCashier;
using testing::Package;
using testing::WithCorrection;

const std::string kReturn =
    "CashierName=\"Иванова А. А.\" OperationType=\"2\" TaxationSystem=\"0\"";

// A position with children (FractionalQuantity, VendorData) after its attributes.
std::string WithChildren(std::string fiscal, const std::string& children) {
  fiscal.replace(fiscal.size() - 2, 2, ">" + children + "</FiscalString>");
  return fiscal;
}

const std::string kMarked = Fiscal("Сигареты", "1", "200", "200", "20",
                                   "CalculationSubject=\"33\" MarkingCode=\"MDEyMw==\" "
                                   "MeasureOfQuantity=\"0\"");
const std::string kTwoKinds = Package(
    kCashier, Bread() + Fiscal("Молоко", "2", "89.9", "179.8", "10"),
    "Cash=\"200\" ElectronicPayment=\"50\"");

struct Case {
  const char* what;
  std::vector<std::pair<DocumentKind, std::string>> documents;
  // Each NAME=VALUE and how many reached it.
  std::vector<std::pair<const char*, uint64_t>> counts;
};

const Case kCases[] = {
    {"a sale: its operation, system, payment kind and position",
     {{DocumentKind::kReceipt,
       Package(kCashier, Bread("CalculationSubject=\"1\""), "Cash=\"45\"")}},
     {{"Document=receipt", 1}, {"OperationType=1", 1}, {"OperationType=2", 0},
      {"TaxationSystem=ОСН", 1}, {"Payments=Cash", 1}, {"Payments=ElectronicPayment", 0},
      {"VATRate=10", 1}, {"PaymentMethod=4", 1}, {"CalculationSubject=ТОВАР", 1},
      {"MeasureOfQuantity=missing", 1}, {"CalculationAgent=missing", 1}, {"Receipt=change", 0}}},
    {"a return by card is a return of that payment kind only",
     {{DocumentKind::kReceipt, Package(kReturn, Bread(), "ElectronicPayment=\"45\"")}},
     {{"OperationType=ВОЗВРАТ ПРИХОДА", 1}, {"Combination=return-ElectronicPayment", 1},
      {"Combination=return-Cash", 0}}},
    {"two payment kinds with change: 224.80 due, 50 by card and 200 in cash",
     {{DocumentKind::kReceipt, kTwoKinds}},
     {{"Receipt=several-kinds", 1}, {"Receipt=change", 1},
      {"Combination=several-kinds-with-change", 1}, {"VATRate=10", 2}}},
    {"cash that only covers what the card leaves gives no change",
     {{DocumentKind::kReceipt, Package(kCashier, Bread(), "Cash=\"40\" ElectronicPayment=\"5\"")}},
     {{"Receipt=several-kinds", 1}, {"Receipt=change", 0}}},
    {"advances and credit payments pair up across receipts",
     {{DocumentKind::kReceipt, Package(kCashier, Bread("PaymentMethod=\"3\""), "Cash=\"45\"")},
      {DocumentKind::kReceipt, Package(kCashier, Bread("PaymentMethod=\"3\""), "Cash=\"45\"")},
      {DocumentKind::kReceipt, Package(kCashier, Bread("PaymentMethod=\"7\""), "Cash=\"45\"")}},
     {{"PaymentMethod=АВАНС", 2}, {"PaymentMethod=7", 1}, {"Combination=advance-and-credit", 1}}},
    {"a correction by order with its number, and one of its own without",
     {{DocumentKind::kCorrection,
       WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                      "Type=\"1\" Number=\"ПР-12\" Date=\"2026-12-24T10:00:00\"")},
      {DocumentKind::kCorrection,
       WithCorrection(Package(kCashier, Bread(), "Cash=\"45\""),
                      "Type=\"0\" Date=\"2026-12-24T10:00:00\"")}},
     {{"Document=correction", 2}, {"CorrectionData.Type=ПО ПРЕДПИСАНИЮ", 1},
      {"CorrectionData.Type=0", 1}, {"CorrectionData.Number=given", 1},
      {"CorrectionData.Number=missing", 1}, {"Combination=correction-by-order", 1},
      {"OperationType=1", 2}}},
    {"marked goods: sold at VAT 20, a part of a pack, and returned",
     {{DocumentKind::kReceipt, Package(kCashier, kMarked, "Cash=\"200\"")},
      {DocumentKind::kReceipt,
       Package(kCashier,
               WithChildren(kMarked, "<FractionalQuantity Numerator=\"1\" Denominator=\"2\"/>"),
               "Cash=\"200\"")},
      {DocumentKind::kReceipt, Package(kReturn, kMarked, "Cash=\"200\"")}},
     {{"Position=marked", 3}, {"Position=fractional", 1}, {"Combination=marked-with-vat", 3},
      {"Combination=marked-part", 1}, {"Combination=marked-returned", 1},
      {"CalculationSubject=33", 3}, {"MeasureOfQuantity=шт", 3}}},
    {"an agent's position counts with its supplier's ИНН only",
     {{DocumentKind::kReceipt,
       Package(kCashier,
               WithChildren(Bread("CalculationAgent=\"5\""),
                            "<VendorData VendorName=\"ООО Хлеб\" VendorINN=\"7707083893\"/>") +
                   WithChildren(Bread("CalculationAgent=\"5\""),
                                "<VendorData VendorName=\"ООО Хлеб\"/>"),
               "Cash=\"90\"")}},
     {{"CalculationAgent=КОМИССИОНЕР", 2}, {"Combination=agent-with-supplier", 1}}},
    {"weighed goods and a discount",
     {{DocumentKind::kReceipt,
       Package(kCashier,
               Fiscal("Сыр", "0.345", "100", "34.5", "10",
                      "MeasureOfQuantity=\"11\" DiscountAmount=\"3.45\""),
               "Cash=\"34.5\"")}},
     {{"Position=weighed", 1}, {"Position=discounted", 1}, {"MeasureOfQuantity=кг", 1}}},
    {"VAT 5 under УСН доход, and a rate no table has",
     {{DocumentKind::kReceipt,
       Package("CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"1\"",
               Fiscal("Хлеб", "1", "45", "45", "5") + Fiscal("Хлеб", "1", "45", "45", "19"),
               "Cash=\"90\"")}},
     {{"VATRate=5", 1}, {"VATRate=other", 1}, {"VATRate=any", 1},
      {"Combination=reduced-vat-simplified", 1}, {"TaxationSystem=1", 1}}},
    {"documents that do not read are counted apart, and nothing of theirs",
     {{DocumentKind::kReceipt, "Итого 45,00"},
      {DocumentKind::kReceipt, "<Document><Positions/></Document>"},
      {DocumentKind::kText, "<Document><Positions><TextString Text=\"Спасибо\"/></Positions>"
                            "</Document>"}},
     {{"Document=unread", 2}, {"Document=text", 1}, {"Document=any", 1},
      {"OperationType=any", 0}}},
};

TEST(Coverage, CountsEachScenarioOfTheDocuments) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    Coverage coverage;
    for (const auto& [kind, text] : test.documents) {
      const DocumentReading reading = ReadDocument(text);
      coverage.AddDocument(kind, reading.problem.empty() ? &reading.document : nullptr);
    }
    for (const auto& [required, count] : test.counts) {
      std::string why;
      const std::optional<Requirement> requirement = ParseRequirement(required, why);
      ASSERT_TRUE(requirement) << required << ": " << why;
      EXPECT_EQ(RequiredCount(coverage, *requirement), count) << required;
    }
  }
}

TEST(Coverage, ListsEveryValueOfTheTablesNoneReachedAtFirst) {
  const Coverage coverage;
  size_t scenarios = 0;
  for (const Dimension& dimension : CoverageDimensions()) {
    for (const CoverageValue& value : dimension.values) scenarios += value.scenario;
  }
  EXPECT_EQ(NeverReached(coverage).size(), scenarios);
  // An enumeration has each value of its table, then a row for missing and one for other.
  const std::pair<const char*, size_t> kTables[] = {
      {"OperationType", std::size(kOperations)},
      {"TaxationSystem", std::size(kTaxationSystems)},
      {"VATRate", std::size(kVatRates)},
      {"PaymentMethod", std::size(kPaymentMethods)},
      {"CalculationSubject", std::size(kSubjects)},
      {"MeasureOfQuantity", std::size(kMeasures)},
      {"CalculationAgent", std::size(kAgentKinds)},
      {"CorrectionData.Type", std::size(kCorrectionTypes)}};
  for (const auto& [name, rows] : kTables) {
    const auto& dimensions = CoverageDimensions();
    const auto dimension = std::find_if(dimensions.begin(), dimensions.end(),
                                        [&](const Dimension& d) { return d.name == name; });
    ASSERT_NE(dimension, dimensions.end()) << name;
    EXPECT_EQ(dimension->values.size(), rows + 2) << name;
  }
  // The subjects' names cover the numbers the check knows, each once.
  size_t subjects = 0;
  for (const auto& range : kSubjectRanges) {
    subjects += static_cast<size_t>(range[1] - range[0] + 1);
  }
  EXPECT_EQ(std::size(kSubjects), subjects);
}

TEST(Coverage, NamesTheValuesNeverReachedOnOneLine) {
  Coverage coverage;
  const DocumentReading reading =
      ReadDocument(Package(kCashier, Bread(), "Cash=\"45\""));
  coverage.AddDocument(DocumentKind::kReceipt, &reading.document);
  const std::string line = NeverReachedLine(coverage);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("OperationType 2 ВОЗВРАТ ПРИХОДА, 3 РАСХОД, 4 ВОЗВРАТ РАСХОДА;"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("1 ПРИХОД"), std::string::npos) << line;
  EXPECT_NE(line.find("Combination return-Cash, return-ElectronicPayment"), std::string::npos)
      << line;
}

TEST(Coverage, RequirementsNameAKnownDimensionAndValue) {
  struct Parsed {
    const char* text;
    const char* name;  // as the requirement is named, or empty when it is refused
    const char* why;   // a part of the reason given
  };
  const Parsed kParsed[] = {
      {"OperationType=2", "OperationType=2 ВОЗВРАТ ПРИХОДА", ""},
      {"OperationType=ВОЗВРАТ ПРИХОДА", "OperationType=2 ВОЗВРАТ ПРИХОДА", ""},
      {"operationtype=2", "OperationType=2 ВОЗВРАТ ПРИХОДА", ""},
      {"Payments=electronicpayment", "Payments=ElectronicPayment БЕЗНАЛИЧНЫМИ", ""},
      {"VATRate=any", "VATRate=any", ""},
      {"Combination=return-Cash", "Combination=return-Cash ВОЗВРАТ ПРИХОДА · НАЛИЧНЫМИ", ""},
      {"OperationTyp=2", "", "the known ones: Document, Operation, OperationType,"},
      {"OperationType=9", "", "the known ones: 1 ПРИХОД, 2 ВОЗВРАТ ПРИХОДА,"},
      {"OperationType", "", "NAME=VALUE"},
  };
  for (const Parsed& parsed : kParsed) {
    std::string why;
    const std::optional<Requirement> requirement = ParseRequirement(parsed.text, why);
    if (*parsed.name == '\0') {
      EXPECT_FALSE(requirement) << parsed.text;
      EXPECT_NE(why.find(parsed.why), std::string::npos) << parsed.text << ": " << why;
    } else {
      ASSERT_TRUE(requirement) << parsed.text << ": " << why;
      EXPECT_EQ(RequirementName(*requirement), parsed.name);
    }
  }
}

}  // namespace
}  // namespace orvane::host
