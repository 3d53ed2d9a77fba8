// What differs between two documents paired, in a register's terms: each attribute whose
// value changed, each element added or removed (positions lined up as documents are), and
// how each difference is shown, as a line for people and as JSON for scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/comparison/compared_document.h"

namespace orvane::host {

// A value as shown: absent, a number or a summary (as it is), or text (quoted); a value of
// an enumeration the slip prints in words has them beside it: 1 (ПРИХОД).
struct ShownValue {
  std::optional<std::string> value;
  bool quoted = false;
  std::string_view words;
};

struct Difference {
  enum class Change { kChanged, kAdded, kRemoved };
  Change change;
  // Where in the document: "position 2", "Payments", "Parameters, CorrectionData"; empty for
  // the document as a whole.
  std::string where;
  std::string attribute;  // changed: the attribute, or "document" or "root"
  ShownValue from, to;    // changed: the expected value and the actual one
  std::string summary;    // added or removed: what the element or the document holds
};

// The differences of two documents of one kind, in the documents' order.
std::vector<Difference> CompareDocuments(const ComparedDocument& expected,
                                         const ComparedDocument& actual);

// What a document holds in a few words: "ПРИХОД, 3 positions, ИТОГ 1 250.00".
std::string DocumentSummary(const ComparedDocument& document);

// The documents a difference is of: their kind, the number of each among its side's
// documents (0 on the side that lacks it) and where it stands there ("record 7", "0004.xml";
// empty on the side that lacks it).
struct DocumentPair {
  DocumentKind kind = DocumentKind::kReceipt;
  size_t expectedNumber = 0;
  size_t actualNumber = 0;
  std::string expected;
  std::string actual;
};

// The whole difference between the documents, the document's own added or removed too, each
// number said with the side it counts on:
//   receipt 4 (EXPECTED record 7, ACTUAL record 8), position 2 "Молоко", Quantity: 2 → 3
//   ACTUAL receipt 9 (record 15) added: ПРИХОД, 3 positions, ИТОГ 1 250.00
// Text from the documents is made safe for a terminal.
std::string DifferenceLine(const DocumentPair& pair, const Difference& difference);

// The same as one JSON object, every key in each: change, receipt (as EXPECTED numbers the
// document, as ACTUAL does for one added), expected_receipt, actual_receipt, kind, expected,
// actual, where, attribute, from, to, summary (null where it has none).
std::string DifferenceJson(const DocumentPair& pair, const Difference& difference);

}  // namespace orvane::host
