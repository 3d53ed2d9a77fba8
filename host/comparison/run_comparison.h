// Two runs compared by their receipts: each side is read once, both in step, for a fingerprint
// of each document (16 bytes, and none for the documents both sides begin with alike) and,
// every few documents, the place where its reading may resume. After the fingerprints are
// lined up, only the documents a difference is told of (pairs whose fingerprints differ, and
// those added or removed) are read again, from the nearest such place. Memory stays a few
// bytes a document plus the documents being compared, whatever the size of the logs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/comparison/receipt_differences.h"
#include "host/logs/read_error.h"

namespace orvane::host {

struct ComparisonRequest {
  std::string expected;  // UTF-8 paths
  std::string actual;
  IgnoredAttributes ignored;
};

// Documents numbered on each side from 1, first to last: a stretch that differed in too
// many places to line up by likeness, its documents paired in order.
struct InOrderStretch {
  size_t expectedFirst, expectedLast, actualFirst, actualLast;
};

struct ComparisonCount {
  size_t compared = 0;  // pairs
  size_t changed = 0;   // pairs that differ
  size_t added = 0;
  size_t removed = 0;
  std::vector<InOrderStretch> inOrder;

  bool Same() const { return changed + added + removed == 0; }
  // "receipts compared: 10, changed: 1, added: 0, removed: 0"
  std::string Summary() const;
  // The same as one JSON object: {"summary":{"compared":10,...,"in_order":[...]}}.
  std::string SummaryJson() const;
  // What a person is told of each stretch paired in order, a line each.
  std::vector<std::string> InOrderNotes() const;
};

// Takes each difference as it is found; false stops the comparison (the output failed).
using DifferenceSink = std::function<bool(const DocumentPair& pair, const Difference& difference)>;

// The error names the side that cannot be read ("EXPECTED: cannot read ...") and why; a side
// whose documents change between their readings is one too, as is an ignored name no
// document holds.
std::optional<ReadError> CompareRuns(const ComparisonRequest& request, const DifferenceSink& sink,
                                     ComparisonCount& count);

}  // namespace orvane::host
