// What a log's documents reached: for each dimension of the register's scenarios (a
// receipt's operation, a position's VAT rate, a payment kind, a combination that tests tend
// to miss), how many records, receipts or positions had each value. Every value the receipt
// model knows is a row, so that a value no document reached shows as a zero. The counts are
// all that is kept: a log of any size takes the same memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/logs/log_stream.h"
#include "host/receipts/receipt.h"
#include "host/receipts/receipt_check.h"
#include "host/receipts/receipt_records.h"

namespace orvane::host {

// A row of a dimension.
struct CoverageValue {
  std::string spelling;  // as a document writes it, or the word a feature goes by
  std::string label;     // as a slip prints it, or what the feature is
  // False for a row that is no scenario to reach (a value missing, or one the register does
  // not know): it is counted, but its zero is never a gap.
  bool scenario = true;
};

struct Dimension {
  std::string_view name;     // as the table names it and --require takes it
  std::string_view section;  // the table's heading: documents, receipts, positions, ...
  std::string_view counted;  // what a count counts: records, receipts, positions, ...
  std::vector<CoverageValue> values;
  // The values are words for features, not codes a document writes: their spelling names
  // them on its own.
  bool features = false;
};

// The dimensions, in the order the tables show them.
const std::vector<Dimension>& CoverageDimensions();

class Coverage {
 public:
  Coverage();

  // A record of the log, by its header.
  void AddRecord(std::string_view header);
  // A document of the kind its record gives it; `document` null when it could not be read
  // (no XML, another root, a record too large to hold or cut short at the log's end).
  void AddDocument(DocumentKind kind, const Document* document);
  // A document as check hands it on: of the record last added, or of a file on its own (no
  // record at all). What check makes of lines under the header of an operation that carries
  // no document is none, and is not counted.
  void AddChecked(const CheckedDocument& checked);

  // counts[dimension][value], as CoverageDimensions() lists them.
  const std::vector<std::vector<uint64_t>>& counts() const { return counts_; }
  uint64_t records() const { return records_; }

 private:
  void AddCheckPackage(DocumentKind kind, const Document& document);
  void AddPosition(const Document& document, const Position& position);
  void AddCorrection(const Document& document);
  void Count(size_t dimension, size_t value) { ++counts_[dimension][value]; }

  std::vector<std::vector<uint64_t>> counts_;
  uint64_t records_ = 0;
  bool documentDue_ = false;  // the record last added is of an operation with a document
  // Receipts with a position of an advance (PaymentMethod 3) and of a credit payment (7).
  uint64_t advances_ = 0;
  uint64_t creditPayments_ = 0;
};

// A sink of log records that reads each record's document, as `check` reads it but without
// its rules, and counts it into `coverage`.
RecordSink CoverageRecords(Coverage& coverage);

// A sink that counts each record's operation into `coverage` and hands the record on; its
// documents are counted by whoever reads them (AddChecked).
RecordSink CountingRecords(Coverage& coverage, RecordSink next);

}  // namespace orvane::host
