#include "host/comparison/alignment.h"

#include <algorithm>
#include <cstddef>

namespace orvane::host {
namespace {

// How far the search for a shortest way through a stretch goes: its time grows with the
// square of this and its memory with this alone. Two logs that differ in more things than
// this at once are lined up more coarsely, never slowly.
constexpr ptrdiff_t kMostEditsSought = ptrdiff_t{1} << 13;

using Key = uint32_t Fingerprint::*;

// A stretch where the sides differ: [expected, expectedEnd) against [actual, actualEnd).
struct Hunk {
  size_t expected, expectedEnd, actual, actualEnd;
};

// The stretches where the sides differ by one key, between runs of equal keys that make a
// longest common subsequence: the divide-and-conquer form of the O(ND) difference search,
// which keeps two rows of reach, never a table of the sequences' lengths.
class Differ {
 public:
  Differ(const Fingerprint* expected, const Fingerprint* actual, Key key)
      : expected_(expected), actual_(actual), key_(key) {}

  void Find(size_t eBegin, size_t eEnd, size_t aBegin, size_t aEnd, std::vector<Hunk>& hunks) {
    while (eBegin < eEnd && aBegin < aEnd && Equal(eBegin, aBegin)) ++eBegin, ++aBegin;
    while (eBegin < eEnd && aBegin < aEnd && Equal(eEnd - 1, aEnd - 1)) --eEnd, --aEnd;
    if (eBegin == eEnd || aBegin == aEnd) {
      if (eBegin < eEnd || aBegin < aEnd) Add({eBegin, eEnd, aBegin, aEnd}, hunks);
      return;
    }
    ptrdiff_t x = 0;
    ptrdiff_t y = 0;
    if (!Bisect(eBegin, eEnd, aBegin, aEnd, x, y)) {
      Add({eBegin, eEnd, aBegin, aEnd}, hunks);
      return;
    }
    Find(eBegin, eBegin + x, aBegin, aBegin + y, hunks);
    Find(eBegin + x, eEnd, aBegin + y, aEnd, hunks);
  }

 private:
  bool Equal(size_t e, size_t a) const { return expected_[e].*key_ == actual_[a].*key_; }

  // Two stretches with nothing equal between them are one.
  static void Add(const Hunk& hunk, std::vector<Hunk>& hunks) {
    if (!hunks.empty() && hunks.back().expectedEnd == hunk.expected &&
        hunks.back().actualEnd == hunk.actual) {
      hunks.back().expectedEnd = hunk.expectedEnd;
      hunks.back().actualEnd = hunk.actualEnd;
      return;
    }
    hunks.push_back(hunk);
  }

  // A stretch: its bounds in both sequences and their lengths.
  struct Box {
    size_t eBegin, eEnd, aBegin, aEnd;
    ptrdiff_t n1, n2;
  };

  // The furthest x on diagonal k after d differences, counted from the stretch's start (or,
  // `backward`, from its end), with the run of equal things after it followed; kept in
  // `reach` at `at`.
  ptrdiff_t Reach(std::vector<ptrdiff_t>& reach, ptrdiff_t at, ptrdiff_t k, ptrdiff_t d,
                  bool backward, const Box& box) const {
    ptrdiff_t x =
        (k == -d || (k != d && reach[at - 1] < reach[at + 1])) ? reach[at + 1] : reach[at - 1] + 1;
    ptrdiff_t y = x - k;
    while (x < box.n1 && y < box.n2 &&
           (backward ? Equal(box.eEnd - 1 - x, box.aEnd - 1 - y)
                     : Equal(box.eBegin + x, box.aBegin + y))) {
      ++x, ++y;
    }
    reach[at] = x;
    return x;
  }

  // The point where a shortest way through the stretch crosses its middle, searched from both
  // ends at once; false when no way within the bound is found.
  bool Bisect(size_t eBegin, size_t eEnd, size_t aBegin, size_t aEnd, ptrdiff_t& splitX,
              ptrdiff_t& splitY) const {
    const auto n1 = static_cast<ptrdiff_t>(eEnd - eBegin);
    const auto n2 = static_cast<ptrdiff_t>(aEnd - aBegin);
    const Box box{eBegin, eEnd, aBegin, aEnd, n1, n2};
    const ptrdiff_t most = std::min((n1 + n2 + 1) / 2, kMostEditsSought);
    const ptrdiff_t offset = most;
    const ptrdiff_t length = 2 * most + 2;
    std::vector<ptrdiff_t> forward(static_cast<size_t>(length), -1);
    std::vector<ptrdiff_t> backward(static_cast<size_t>(length), -1);
    forward[offset + 1] = 0;
    backward[offset + 1] = 0;
    const ptrdiff_t delta = n1 - n2;
    const bool frontMeets = delta % 2 != 0;  // the forward search meets the backward one
    const auto inside = [length](ptrdiff_t at) { return at >= 0 && at < length; };
    ptrdiff_t k1Start = 0, k1End = 0, k2Start = 0, k2End = 0;
    for (ptrdiff_t d = 0; d < most; ++d) {
      for (ptrdiff_t k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
        const ptrdiff_t x1 = Reach(forward, offset + k1, k1, d, false, box);
        const ptrdiff_t y1 = x1 - k1;
        const ptrdiff_t other = offset + delta - k1;
        if (x1 > n1) {
          k1End += 2;
        } else if (y1 > n2) {
          k1Start += 2;
        } else if (frontMeets && inside(other) && backward[other] != -1 &&
                   x1 >= n1 - backward[other]) {
          splitX = x1;
          splitY = y1;
          return true;
        }
      }
      for (ptrdiff_t k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
        const ptrdiff_t x2 = Reach(backward, offset + k2, k2, d, true, box);
        const ptrdiff_t other = offset + delta - k2;
        if (x2 > n1) {
          k2End += 2;
        } else if (x2 - k2 > n2) {
          k2Start += 2;
        } else if (!frontMeets && inside(other) && forward[other] != -1 &&
                   forward[other] >= n1 - x2) {
          splitX = forward[other];
          splitY = offset + splitX - other;
          return true;
        }
      }
    }
    return false;
  }

  const Fingerprint* expected_;
  const Fingerprint* actual_;
  Key key_;
};

// Steps with neighbours of one kind merged.
class Steps {
 public:
  void Add(Step::Kind kind, size_t count) {
    if (count == 0) return;
    if (!steps_.empty() && steps_.back().kind == kind) {
      steps_.back().count += count;
    } else {
      steps_.push_back({kind, count});
    }
  }
  std::vector<Step> Take() { return std::move(steps_); }

 private:
  std::vector<Step> steps_;
};

// What is left of a stretch, paired in order; a document never with one of another kind.
void PairInOrder(const Fingerprint* expected, const Fingerprint* actual, const Hunk& hunk,
                 Steps& steps) {
  const size_t eCount = hunk.expectedEnd - hunk.expected;
  const size_t aCount = hunk.actualEnd - hunk.actual;
  const size_t both = std::min(eCount, aCount);
  for (size_t i = 0; i < both; ++i) {
    if (KindOf(expected[hunk.expected + i]) == KindOf(actual[hunk.actual + i])) {
      steps.Add(Step::Kind::kPaired, 1);
    } else {
      steps.Add(Step::Kind::kRemoved, 1);
      steps.Add(Step::Kind::kAdded, 1);
    }
  }
  steps.Add(Step::Kind::kRemoved, eCount - both);
  steps.Add(Step::Kind::kAdded, aCount - both);
}

// The stretches of [0, expectedCount) × [0, actualCount) (or of one stretch) that differ by
// `key`, each handed to `stretch`, the runs between them paired.
template <typename Stretch>
void Walk(const Fingerprint* expected, const Fingerprint* actual, const Hunk& whole, Key key,
          Steps& steps, Stretch stretch) {
  std::vector<Hunk> hunks;
  Differ(expected, actual, key)
      .Find(whole.expected, whole.expectedEnd, whole.actual, whole.actualEnd, hunks);
  size_t done = whole.expected;
  for (const Hunk& hunk : hunks) {
    steps.Add(Step::Kind::kPaired, hunk.expected - done);
    stretch(hunk);
    done = hunk.expectedEnd;
  }
  steps.Add(Step::Kind::kPaired, whole.expectedEnd - done);
}

}  // namespace

std::vector<Step> LineUp(const Fingerprint* expected, size_t expectedCount,
                         const Fingerprint* actual, size_t actualCount) {
  Steps steps;
  Walk(expected, actual, {0, expectedCount, 0, actualCount}, &Fingerprint::content, steps,
       [&](const Hunk& differing) {
         Walk(expected, actual, differing, &Fingerprint::shape, steps,
              [&](const Hunk& unlike) { PairInOrder(expected, actual, unlike, steps); });
       });
  return steps.Take();
}

}  // namespace orvane::host
