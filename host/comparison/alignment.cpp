#include "host/comparison/alignment.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orvane::host {
namespace {

// How far the search for a shortest way through a stretch goes: its time grows with the
// square of this and its memory with this alone. Two logs that differ in more things than
// this at once are lined up more coarsely, never slowly.
constexpr ptrdiff_t kMostEditsSought = ptrdiff_t{1} << 13;

// How many times a stretch too long for the search is split at anchors, and each piece
// searched again, before what is left is given to likeness.
constexpr int kMostAnchorings = 3;

// A stretch where the sides differ: [expected, expectedEnd) against [actual, actualEnd).
struct Hunk {
  size_t expected, expectedEnd, actual, actualEnd;
};

// Mixes the parts of a sketch, but one, into a key.
uint64_t SketchKey(uint64_t key, const Fingerprint& fingerprint, size_t leftOut) {
  for (size_t part = 0; part < kSketchParts; ++part) {
    if (part != leftOut) key = (key ^ fingerprint.sketch[part]) * 0x9E3779B97F4A7C15ULL;
  }
  return key ^ (key >> 29);
}

// What two things must share to be lined up as equal at first: their content, and with it
// their whole sketch, so that among a million documents no two of other contents pass for
// equal by a chance of 30 bits.
struct ContentKey {
  uint64_t operator()(const Fingerprint& fingerprint) const {
    return SketchKey(fingerprint.content, fingerprint, kSketchParts);
  }
};

// Then, where the contents differ: their kind and every part of the sketch but one, what
// stays of a document when one kind of value changed in each (every product renamed).
struct PartsKey {
  size_t leftOut;
  uint64_t operator()(const Fingerprint& fingerprint) const {
    return SketchKey(KindOf(fingerprint), fingerprint, leftOut);
  }
};

// The indices [begin, end) of a side in the order of their keys.
template <typename Key>
std::vector<uint32_t> ByKey(const Fingerprint* side, size_t begin, size_t end, const Key& key) {
  std::vector<uint32_t> order(end - begin);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(begin + i);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return key(side[a]) < key(side[b]); });
  return order;
}

// The things of a key that stands once on each side of a stretch, as pairs (expected,
// actual) in the expected order, those that keep the order of both: a longest increasing run
// of the actual indices, by patience.
template <typename Key>
std::vector<std::pair<size_t, size_t>> Anchors(const Fingerprint* expected,
                                               const Fingerprint* actual, const Hunk& hunk,
                                               const Key& key) {
  const std::vector<uint32_t> e = ByKey(expected, hunk.expected, hunk.expectedEnd, key);
  const std::vector<uint32_t> a = ByKey(actual, hunk.actual, hunk.actualEnd, key);
  const auto runEnd = [&key](const Fingerprint* side, const std::vector<uint32_t>& order,
                             size_t at) {
    size_t end = at + 1;
    while (end < order.size() && key(side[order[end]]) == key(side[order[at]])) ++end;
    return end;
  };
  std::vector<std::pair<size_t, size_t>> once;
  for (size_t i = 0, j = 0; i < e.size() && j < a.size();) {
    const uint64_t eKey = key(expected[e[i]]), aKey = key(actual[a[j]]);
    const size_t iEnd = runEnd(expected, e, i), jEnd = runEnd(actual, a, j);
    if (eKey == aKey && iEnd == i + 1 && jEnd == j + 1) once.emplace_back(e[i], a[j]);
    if (eKey <= aKey) i = iEnd;
    if (aKey <= eKey) j = jEnd;
  }
  std::sort(once.begin(), once.end());
  // tails[k]: the index in `once` of the smallest end of an increasing run of length k + 1.
  std::vector<size_t> tails, before(once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    const auto at =
        std::lower_bound(tails.begin(), tails.end(), once[i].second,
                         [&](size_t t, size_t value) { return once[t].second < value; });
    before[i] = at == tails.begin() ? once.size() : *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<std::pair<size_t, size_t>> anchors;
  for (size_t i = tails.empty() ? once.size() : tails.back(); i < once.size(); i = before[i]) {
    anchors.push_back(once[i]);
  }
  std::reverse(anchors.begin(), anchors.end());
  return anchors;
}

// The stretches where the sides differ by one key, between runs of equal keys that make a
// longest common subsequence: the divide-and-conquer form of the O(ND) difference search,
// which keeps two rows of reach, never a table of the sequences' lengths.
template <typename Key>
class Differ {
 public:
  Differ(const Fingerprint* expected, const Fingerprint* actual, Key key)
      : expected_(expected), actual_(actual), key_(key) {}

  // `anchorings`: how many more times a stretch too long to search may be split at anchors.
  void Find(size_t eBegin, size_t eEnd, size_t aBegin, size_t aEnd, std::vector<Hunk>& hunks,
            int anchorings = kMostAnchorings) {
    while (eBegin < eEnd && aBegin < aEnd && Equal(eBegin, aBegin)) ++eBegin, ++aBegin;
    while (eBegin < eEnd && aBegin < aEnd && Equal(eEnd - 1, aEnd - 1)) --eEnd, --aEnd;
    if (eBegin == eEnd || aBegin == aEnd) {
      if (eBegin < eEnd || aBegin < aEnd) Add({eBegin, eEnd, aBegin, aEnd}, hunks);
      return;
    }
    ptrdiff_t x = 0;
    ptrdiff_t y = 0;
    if (!Bisect(eBegin, eEnd, aBegin, aEnd, x, y)) {
      Anchored({eBegin, eEnd, aBegin, aEnd}, hunks, anchorings);
      return;
    }
    Find(eBegin, eBegin + x, aBegin, aBegin + y, hunks, anchorings);
    Find(eBegin + x, eEnd, aBegin + y, aEnd, hunks, anchorings);
  }

 private:
  bool Equal(size_t e, size_t a) const { return key_(expected_[e]) == key_(actual_[a]); }

  // A stretch too long to search, split at its anchors and each piece between them searched;
  // without anchors it stays whole.
  void Anchored(const Hunk& hunk, std::vector<Hunk>& hunks, int anchorings) {
    const std::vector<std::pair<size_t, size_t>> anchors =
        anchorings > 0 ? Anchors(expected_, actual_, hunk, key_)
                       : std::vector<std::pair<size_t, size_t>>();
    if (anchors.empty()) {
      Add(hunk, hunks);
      return;
    }
    size_t e = hunk.expected, a = hunk.actual;
    for (const auto& [eAnchor, aAnchor] : anchors) {
      Find(e, eAnchor, a, aAnchor, hunks, anchorings - 1);
      e = eAnchor + 1;
      a = aAnchor + 1;
    }
    Find(e, hunk.expectedEnd, a, hunk.actualEnd, hunks, anchorings - 1);
  }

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

// The stretches of `whole` that differ by `key`, each handed to `stretch`, the runs between
// them paired.
template <typename Key, typename Stretch>
void Walk(const Fingerprint* expected, const Fingerprint* actual, const Hunk& whole,
          const Key& key, Steps& steps, Stretch stretch) {
  std::vector<Hunk> hunks;
  Differ<Key>(expected, actual, key)
      .Find(whole.expected, whole.expectedEnd, whole.actual, whole.actualEnd, hunks);
  size_t done = whole.expected;
  for (const Hunk& hunk : hunks) {
    steps.Add(Step::Kind::kPaired, hunk.expected - done);
    stretch(hunk);
    done = hunk.expectedEnd;
  }
  steps.Add(Step::Kind::kPaired, whole.expectedEnd - done);
}

// The most cells of a table of likeness, one byte each: a stretch larger is first lined up
// by the sketch's parts.
constexpr size_t kMostLikenessCells = size_t{1} << 22;

// How many parts of their sketches two things share; none of another kind pairs.
int Likeness(const Fingerprint& expected, const Fingerprint& actual) {
  if (KindOf(expected) != KindOf(actual)) return -1;
  int shared = 0;
  for (size_t part = 0; part < kSketchParts; ++part) {
    shared += expected.sketch[part] == actual.sketch[part];
  }
  return shared;
}

// A stretch paired the way that shares the most parts in all: each pair counts one and its
// likeness. Of ways alike, the one that pairs the earlier things.
void PairByLikeness(const Fingerprint* expected, const Fingerprint* actual, const Hunk& hunk,
                    Steps& steps) {
  const size_t n = hunk.expectedEnd - hunk.expected;
  const size_t m = hunk.actualEnd - hunk.actual;
  enum Move : uint8_t { kPair, kRemove, kAdd };
  std::vector<uint8_t> moves((n + 1) * (m + 1), kAdd);
  std::vector<int64_t> previous(m + 1, 0), current(m + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    current[0] = 0;
    moves[i * (m + 1)] = kRemove;
    for (size_t j = 1; j <= m; ++j) {
      int64_t best = previous[j];
      uint8_t move = kRemove;
      if (current[j - 1] >= best) best = current[j - 1], move = kAdd;  // removed ones first
      const int like = Likeness(expected[hunk.expected + i - 1], actual[hunk.actual + j - 1]);
      if (like >= 0 && previous[j - 1] + 1 + like > best) {
        best = previous[j - 1] + 1 + like;
        move = kPair;
      }
      current[j] = best;
      moves[i * (m + 1) + j] = move;
    }
    std::swap(previous, current);
  }
  std::vector<Step::Kind> backwards;
  for (size_t i = n, j = m; i > 0 || j > 0;) {
    const uint8_t move = moves[i * (m + 1) + j];
    backwards.push_back(move == kPair     ? Step::Kind::kPaired
                        : move == kRemove ? Step::Kind::kRemoved
                                          : Step::Kind::kAdded);
    i -= move != kAdd;
    j -= move != kRemove;
  }
  for (auto kind = backwards.rbegin(); kind != backwards.rend(); ++kind) steps.Add(*kind, 1);
}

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

bool Small(const Hunk& hunk) {
  const size_t n = hunk.expectedEnd - hunk.expected;
  const size_t m = hunk.actualEnd - hunk.actual;
  return n == 0 || m == 0 || m + 1 <= kMostLikenessCells / (n + 1);  // no product to overflow
}

// The part of the sketch whose leaving out makes the most of the stretch's expected things
// have their like on the actual side; kSketchParts when none does.
size_t MostTellingPart(const Fingerprint* expected, const Fingerprint* actual,
                       const Hunk& hunk) {
  size_t best = kSketchParts;
  size_t bestFound = 0;
  for (size_t part = 0; part < kSketchParts; ++part) {
    const PartsKey key{part};
    std::vector<uint64_t> actualKeys;
    actualKeys.reserve(hunk.actualEnd - hunk.actual);
    for (size_t a = hunk.actual; a < hunk.actualEnd; ++a) actualKeys.push_back(key(actual[a]));
    std::sort(actualKeys.begin(), actualKeys.end());
    size_t found = 0;
    for (size_t e = hunk.expected; e < hunk.expectedEnd; ++e) {
      found += std::binary_search(actualKeys.begin(), actualKeys.end(), key(expected[e]));
    }
    if (found > bestFound) best = part, bestFound = found;
  }
  return best;
}

class Lining {
 public:
  Lining(const Fingerprint* expected, const Fingerprint* actual)
      : expected_(expected), actual_(actual) {}

  // A stretch whose contents differ: by likeness where its table is small enough; otherwise
  // first by the parts most of it shares, then each piece left by likeness; what is still too
  // large, in order.
  void Differing(const Hunk& hunk) {
    if (Small(hunk)) return PairByLikeness(expected_, actual_, hunk, steps_);
    const size_t part = MostTellingPart(expected_, actual_, hunk);
    if (part == kSketchParts) return InOrderOf(hunk);
    Walk(expected_, actual_, hunk, PartsKey{part}, steps_, [this](const Hunk& piece) {
      if (Small(piece)) return PairByLikeness(expected_, actual_, piece, steps_);
      InOrderOf(piece);
    });
  }

  LinedUp Take() { return {steps_.Take(), std::move(inOrder_)}; }
  Steps& steps() { return steps_; }

 private:
  void InOrderOf(const Hunk& hunk) {
    PairInOrder(expected_, actual_, hunk, steps_);
    inOrder_.push_back({hunk.expected, hunk.expectedEnd, hunk.actual, hunk.actualEnd});
  }

  const Fingerprint* expected_;
  const Fingerprint* actual_;
  Steps steps_;
  std::vector<InOrder> inOrder_;
};

}  // namespace

LinedUp LineUp(const Fingerprint* expected, size_t expectedCount, const Fingerprint* actual,
               size_t actualCount) {
  Lining lining(expected, actual);
  Walk(expected, actual, {0, expectedCount, 0, actualCount}, ContentKey{}, lining.steps(),
       [&lining](const Hunk& differing) { lining.Differing(differing); });
  return lining.Take();
}

}  // namespace orvane::host
