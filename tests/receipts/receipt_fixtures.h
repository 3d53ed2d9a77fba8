// Small documents for the receipt tests, built the way an application writes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/receipts/receipt_check.h"

namespace orvane::host::testing {

inline const std::string kCashier =
    "CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"0\"";

// A FiscalString with the attributes a register needs (a full payment unless `more` gives
// another PaymentMethod), and any more after them.
inline std::string Fiscal(const std::string& name, const std::string& quantity,
                          const std::string& price, const std::string& amount,
                          const std::string& rate, const std::string& more = "") {
  const bool paymentGiven = more.find("PaymentMethod=") != std::string::npos;
  return "<FiscalString Name=\"" + name + "\" Quantity=\"" + quantity +
         "\" PriceWithDiscount=\"" + price + "\" AmountWithDiscount=\"" + amount +
         "\" VATRate=\"" + rate + "\"" + (paymentGiven ? "" : " PaymentMethod=\"4\"") +
         (more.empty() ? "" : " " + more) + "/>";
}

// A check package of the parameters' attributes, the positions' elements and the payments'
// attributes (with, if given, more elements after Payments).
inline std::string Package(const std::string& parameters, const std::string& positions,
                           const std::string& payments, const std::string& after = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CheckPackage>\n<Parameters " +
         parameters + "/>\n<Positions>\n" + positions + "\n</Positions>\n<Payments " +
         payments + "/>\n" + after + "</CheckPackage>";
}

// The package with these elements inside its Parameters, after those it holds already.
inline std::string WithinParameters(std::string package, const std::string& elements) {
  const std::string close = "</Parameters>";
  if (const size_t end = package.find(close); end != std::string::npos) {
    return package.insert(end, elements);
  }
  const std::string empty = "/>\n<Positions>";
  package.replace(package.find(empty), empty.size(), ">" + elements + close + "\n<Positions>");
  return package;
}

// The package as a correction receipt: CorrectionData of these attributes inside Parameters.
inline std::string WithCorrection(std::string package,
                                  const std::string& data = "Type=\"0\" Number=\"12\" "
                                                            "Description=\"Не пробит чек\" "
                                                            "Date=\"2026-12-24T10:00:00\"") {
  return WithinParameters(std::move(package), "<CorrectionData " + data + "/>");
}

// The lines of a document's findings, as record 1 gives them.
inline std::vector<std::string> Lines(const CheckedDocument& checked) {
  std::vector<std::string> lines;
  for (const Finding& finding : checked.findings) lines.push_back(FindingLine(1, finding));
  return lines;
}

inline std::string Bread(const std::string& more = "") {
  return Fiscal("Хлеб ржаной", "1", "45", "45", "10", more);
}

// A marking code: 01 04690257528523 21 ABC1234567890, GS, 93 abcd.
inline const std::string kMark = "MDEwNDY5MDI1NzUyODUyMzIxQUJDMTIzNDU2Nzg5MB05M2FiY2Q=";

// A receipt of marked goods: shoes a commissioner sells for their supplier, imported, and a
// tobacco pack with its excise; the buyer an organisation, the cashier with an ИНН.
inline std::string MarkedAgentSale() {
  return WithinParameters(
      Package("CashierName=\"Иванова А. А.\" CashierINN=\"500100732259\" OperationType=\"1\""
              " TaxationSystem=\"0\" CustomerEmail=\"buyer@example.ru\"",
              "<FiscalString Name=\"Туфли женские\" Quantity=\"1\" PriceWithDiscount=\"4990\""
              " AmountWithDiscount=\"4990\" VATRate=\"20\" VATAmount=\"831.67\""
              " PaymentMethod=\"4\" CalculationSubject=\"33\" CalculationAgent=\"5\""
              " MeasureOfQuantity=\"0\" MarkingCode=\"" + kMark + "\" CountryOfOrigin=\"156\""
              " CustomsDeclaration=\"10702070/010120/0000001\">"
              "<AgentData AgentOperation=\"Комиссия\"/><VendorData VendorINN=\"7707083893\""
              " VendorName=\"ООО Обувь\" VendorPhone=\"+74951234567\"/></FiscalString>"
              "<FiscalString Name=\"Сигареты\" Quantity=\"1\" PriceWithDiscount=\"210\""
              " AmountWithDiscount=\"210\" VATRate=\"20\" VATAmount=\"35\" PaymentMethod=\"4\""
              " CalculationSubject=\"31\" MeasureOfQuantity=\"0\""
              " MarkingCode=\"MDQ2OTAyNTc1Mjg1MjNBQkNERUZHMTIzNGFiY2Q=\" CountryOfOrigin=\"643\""
              " ExciseAmount=\"55.2\"/>",
              "ElectronicPayment=\"5200\""),
      "<CustomerDetail Info=\"ООО Ромашка\" INN=\"7707083893\"/>");
}

}  // namespace orvane::host::testing
