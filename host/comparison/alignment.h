// Lining up two sequences of documents (or of a receipt's positions) by small fingerprints:
// a longest common subsequence of equal contents, so that one thing added is one thing added
// and the rest stays paired; then, in each run where the sides differ, the things of the same
// shape are paired, and what is left in order, one kind only with its own kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::host {

// What is kept of each document between the two readings of a side: 8 bytes.
struct Fingerprint {
  uint32_t content;  // of everything compared; equal documents have equal contents
  uint32_t shape;    // of what makes it the same document: its kind in the top 2 bits
};

constexpr int kKindShift = 30;

inline uint32_t KindOf(const Fingerprint& fingerprint) { return fingerprint.shape >> kKindShift; }

// A stretch of the lining up: `count` things of both sides paired, or `count` of the expected
// side removed, or of the actual side added.
struct Step {
  enum class Kind { kPaired, kRemoved, kAdded };
  Kind kind;
  size_t count;
};

// The steps that take the expected sequence to the actual one, in the order of both.
// Equal fingerprints are a guess, never a verdict: each pair is still compared in full.
// The work is bounded: where the sides differ in more than about 16 000 things at once, the
// stretch is lined up by shape, and past that in order.
std::vector<Step> LineUp(const Fingerprint* expected, size_t expectedCount,
                         const Fingerprint* actual, size_t actualCount);

}  // namespace orvane::host
