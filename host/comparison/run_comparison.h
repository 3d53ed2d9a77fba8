// Two runs compared by their receipts: each side is read twice, once for a fingerprint of
// each document (8 bytes, and none for the documents both sides begin with alike), then,
// after the fingerprints are lined up, again in step, two documents at a time, for the
// differences of each pair. Memory stays a few bytes a document plus the two documents
// being compared, whatever the size of the logs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/comparison/receipt_differences.h"
#include "host/logs/read_error.h"

namespace orvane::host {

struct ComparisonRequest {
  std::string expected;  // UTF-8 paths
  std::string actual;
  IgnoredAttributes ignored;
};

struct ComparisonCount {
  size_t compared = 0;  // pairs
  size_t changed = 0;   // pairs that differ
  size_t added = 0;
  size_t removed = 0;

  bool Same() const { return changed + added + removed == 0; }
  std::string Summary() const;
};

// Takes each difference as it is found; false stops the comparison (the output failed).
using DifferenceSink = std::function<bool(const DocumentPair& pair, const Difference& difference)>;

// The error names the side that cannot be read ("EXPECTED: cannot read ...") and why; a side
// that changes between its two readings is one too.
std::optional<ReadError> CompareRuns(const ComparisonRequest& request, const DifferenceSink& sink,
                                     ComparisonCount& count);

}  // namespace orvane::host
