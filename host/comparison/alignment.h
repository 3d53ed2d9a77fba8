// Lining up two sequences of documents (or of a receipt's positions) by small fingerprints:
// a longest common subsequence of equal contents, so that one thing added is one thing added
// and the rest stays paired. Where the sides differ in too many things at once for that
// search, the stretch is split at anchors, things that stand once on each side, so that what
// is left stays local. In each stretch where the sides still differ, things pair by likeness:
// the share of their values in common, their order the tie-break, one kind only with its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::host {

// The parts of a fingerprint's sketch, one for each kind of value.
constexpr size_t kSketchParts = 6;

// What is kept of each document between reading it and comparing it: 16 bytes.
struct Fingerprint {
  // Of everything compared; equal documents have equal contents. Two documents of equal
  // contents and sketches (126 bits of their values) are taken as the same without being
  // read again.
  uint32_t content;
  // Of the values of each part: two documents that share a part's values share its hash.
  uint16_t sketch[kSketchParts];
};

constexpr int kKindShift = 30;

inline uint32_t KindOf(const Fingerprint& fingerprint) {
  return static_cast<uint32_t>(fingerprint.content >> kKindShift);
}

// A stretch of the lining up: `count` things of both sides paired, or `count` of the expected
// side removed, or of the actual side added.
struct Step {
  enum class Kind { kPaired, kRemoved, kAdded };
  Kind kind;
  size_t count;
};

// A stretch where the sides differ so much that neither search nor likeness could line it up
// within their bounds: it is paired in order. Where it stands on each side, from 0.
struct InOrder {
  size_t expected, expectedEnd, actual, actualEnd;
};

struct LinedUp {
  std::vector<Step> steps;
  std::vector<InOrder> inOrder;
};

// The steps that take the expected sequence to the actual one, in the order of both.
LinedUp LineUp(const Fingerprint* expected, size_t expectedCount, const Fingerprint* actual,
               size_t actualCount);

}  // namespace orvane::host
