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

}  // namespace orvane::host::testing
