// The lining up of two sequences by fingerprints: one thing added is one added and nothing
// else, likeness pairs what changed beside what was added, a kind pairs only with its own,
// a stretch too long to search is split at anchors, and sequences that differ everywhere are
// lined up at once, in order, and said to be.
#include "host/comparison/alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace orvane::host {

// Where the comparisons of gtest find them.
bool operator==(const Step& a, const Step& b) { return a.kind == b.kind && a.count == b.count; }

void PrintTo(const Step& step, std::ostream* out) {
  *out << (step.kind == Step::Kind::kPaired  ? "paired "
           : step.kind == Step::Kind::kAdded ? "added "
                                             : "removed ")
       << step.count;
}

namespace {

using Kind = Step::Kind;

// A document of the given content and values, of the first kind unless told: documents of
// the same values have the same sketch, others a sketch of other parts.
Fingerprint Document(uint32_t content, uint32_t values, uint32_t kind = 0) {
  Fingerprint document{kind << kKindShift | content, {}};
  uint64_t mixed = (values + 1) * 0x9E3779B97F4A7C15ULL;
  for (uint16_t& part : document.sketch) {
    part = static_cast<uint16_t>(mixed >> 48);
    mixed = (mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9ULL;
  }
  return document;
}

// The same document with one kind of value changed (its product renamed): another content,
// one part of its sketch other.
Fingerprint Renamed(Fingerprint document) {
  document.content ^= 0x5A5A5A;
  document.sketch[3] ^= 0x5A5A;
  return document;
}

LinedUp LinedWhole(const std::vector<Fingerprint>& expected,
                   const std::vector<Fingerprint>& actual) {
  return LineUp(expected.data(), expected.size(), actual.data(), actual.size());
}

std::vector<Step> Lined(const std::vector<Fingerprint>& expected,
                        const std::vector<Fingerprint>& actual) {
  return LinedWhole(expected, actual).steps;
}

// How many things the steps pair, remove and add.
struct Counted {
  size_t paired = 0, removed = 0, added = 0;
  bool operator==(const Counted& other) const {
    return paired == other.paired && removed == other.removed && added == other.added;
  }
};

Counted CountOf(const std::vector<Step>& steps) {
  Counted counted;
  for (const Step& step : steps) {
    (step.kind == Kind::kPaired    ? counted.paired
     : step.kind == Kind::kRemoved ? counted.removed
                                   : counted.added) += step.count;
  }
  return counted;
}

// Distinct documents, each its own shape.
std::vector<Fingerprint> Distinct(uint32_t count, uint32_t first = 0) {
  std::vector<Fingerprint> documents;
  for (uint32_t i = 0; i < count; ++i) documents.push_back(Document(first + i, first + i));
  return documents;
}

TEST(LineUp, CasesGiveTheirSteps) {
  const Fingerprint a = Document(1, 1), b = Document(2, 2), c = Document(3, 3);
  const Fingerprint aChanged = Document(11, 1), added = Document(9, 9);
  const Fingerprint correction = Document(1, 1, 1);
  struct Case {
    const char* what;
    std::vector<Fingerprint> expected, actual;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the same", {a, b, c}, {a, b, c}, {{Kind::kPaired, 3}}},
      {"both empty", {}, {}, {}},
      {"one added in the middle",
       {a, b},
       {a, added, b},
       {{Kind::kPaired, 1}, {Kind::kAdded, 1}, {Kind::kPaired, 1}}},
      {"one removed at the start", {a, b, c}, {b, c}, {{Kind::kRemoved, 1}, {Kind::kPaired, 2}}},
      {"one changed", {a, b}, {aChanged, b}, {{Kind::kPaired, 2}}},
      {"one added before one changed: likeness pairs the changed one",
       {a, b},
       {added, aChanged, b},
       {{Kind::kAdded, 1}, {Kind::kPaired, 2}}},
      {"one changed, the next removed",
       {a, b, c},
       {aChanged, c},
       {{Kind::kPaired, 1}, {Kind::kRemoved, 1}, {Kind::kPaired, 1}}},
      {"a receipt and a correction receipt are not paired",
       {a},
       {correction},
       {{Kind::kRemoved, 1}, {Kind::kAdded, 1}}},
      {"all added", {}, {a, b}, {{Kind::kAdded, 2}}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Lined(test.expected, test.actual), test.steps) << test.what;
  }
}

// The length of a longest common subsequence of the contents, the plain way.
size_t CommonLength(const std::vector<Fingerprint>& a, const std::vector<Fingerprint>& b) {
  std::vector<std::vector<size_t>> table(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      table[i][j] = a[i].content == b[j].content ? table[i + 1][j + 1] + 1
                                                 : std::max(table[i + 1][j], table[i][j + 1]);
    }
  }
  return table[0][0];
}

// On random sequences of few contents the steps take one whole to the other, and the pairs
// of equal content are as many as a longest common subsequence has: what a pair within a
// differing stretch pairs is never equal, or the subsequence would be longer.
TEST(LineUp, PairsAsManyEqualsAsALongestCommonSubsequence) {
  std::mt19937 random(28);
  for (int round = 0; round < 3000; ++round) {
    const uint32_t contents = 2 + random() % 5;
    std::vector<Fingerprint> sides[2];
    for (std::vector<Fingerprint>& side : sides) {
      const size_t length = random() % 40;
      for (size_t i = 0; i < length; ++i) {
        const uint32_t content = random() % contents;
        side.push_back(Document(content, content));
      }
    }
    size_t e = 0, a = 0, equal = 0;
    for (const Step& step : Lined(sides[0], sides[1])) {
      for (size_t i = 0; i < step.count; ++i) {
        if (step.kind == Kind::kPaired) equal += sides[0][e].content == sides[1][a].content;
        e += step.kind != Kind::kAdded;
        a += step.kind != Kind::kRemoved;
      }
    }
    ASSERT_EQ(e, sides[0].size()) << "round " << round;
    ASSERT_EQ(a, sides[1].size()) << "round " << round;
    ASSERT_EQ(equal, CommonLength(sides[0], sides[1])) << "round " << round;
  }
}

TEST(LineUp, OneAddedAmongManyIsOneAdded) {
  std::vector<Fingerprint> expected = Distinct(200000);
  std::vector<Fingerprint> actual = expected;
  actual.insert(actual.begin() + 123456, Document(999999999, 7));
  EXPECT_EQ(
      Lined(expected, actual),
      (std::vector<Step>{{Kind::kPaired, 123456}, {Kind::kAdded, 1}, {Kind::kPaired, 76544}}));
}

// Scattered changes, each found where it is, among repeating documents.
TEST(LineUp, ScatteredChangesAmongRepeatingDocuments) {
  std::vector<Fingerprint> expected;
  for (uint32_t i = 0; i < 50000; ++i) expected.push_back(Document(i % 64, i % 64));
  std::vector<Fingerprint> actual = expected;
  actual[1000].content = 5000;                                  // changed, same shape
  actual.erase(actual.begin() + 30000);                         // removed
  actual.insert(actual.begin() + 40000, Document(7000, 7000));  // added
  EXPECT_EQ(Lined(expected, actual), (std::vector<Step>{{Kind::kPaired, 30000},
                                                        {Kind::kRemoved, 1},
                                                        {Kind::kPaired, 10000},
                                                        {Kind::kAdded, 1},
                                                        {Kind::kPaired, 9999}}));
}

// Every document changed (a cashier renamed in each): no search through all the ways, the
// sides are paired at once by what else they share.
TEST(LineUp, DifferentEverywhereIsPairedAtOnce) {
  std::vector<Fingerprint> expected, actual;
  for (uint32_t i = 0; i < 300000; ++i) {
    expected.push_back(Document(i, i % 1000));
    actual.push_back(Renamed(expected.back()));
  }
  const auto start = std::chrono::steady_clock::now();
  const LinedUp renamed = LinedWhole(expected, actual);
  EXPECT_EQ(renamed.steps, (std::vector<Step>{{Kind::kPaired, 300000}}));
  EXPECT_TRUE(renamed.inOrder.empty());
  // Nothing alike at all: paired in order all the same, and said to be.
  const LinedUp unlike = LinedWhole(Distinct(100000), Distinct(100000, 500000));
  EXPECT_EQ(unlike.steps, (std::vector<Step>{{Kind::kPaired, 100000}}));
  ASSERT_EQ(unlike.inOrder.size(), 1u);
  EXPECT_EQ(unlike.inOrder[0].expectedEnd, 100000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Inserts among documents that all changed alike (every product renamed): each insert is one
// added, every other document paired with its own, whether the inserts are few or more than
// a search through the whole could follow.
TEST(LineUp, InsertsAmongRenamedDocumentsAreAddedOnly) {
  struct Case {
    uint32_t documents, inserts;
    bool renamed;
  };
  const Case cases[] = {{100000, 1, true},      {100000, 16382, false}, {100000, 16383, false},
                        {100000, 16383, true},  {200000, 20000, true},  {200000, 20000, false}};
  for (const Case& test : cases) {
    const std::vector<Fingerprint> expected = Distinct(test.documents);
    std::vector<Fingerprint> actual;
    const uint32_t every = test.documents / test.inserts;
    for (uint32_t i = 0; i < test.documents; ++i) {
      if (i % every == every / 2 && i / every < test.inserts) {
        actual.push_back(Document(900000000 + i, 900000000 + i));
      }
      actual.push_back(test.renamed ? Renamed(expected[i]) : expected[i]);
    }
    const LinedUp lined = LinedWhole(expected, actual);
    EXPECT_EQ(CountOf(lined.steps), (Counted{test.documents, 0, test.inserts}))
        << test.inserts << " among " << test.documents << (test.renamed ? " renamed" : "");
    EXPECT_TRUE(lined.inOrder.empty());
  }
}

// A run of documents against a copy of it shifted half way round: more apart than a search
// through the whole follows, the anchors keep the half that stays in step.
TEST(LineUp, AShiftedRunIsHalfRemovedAndHalfAdded) {
  const std::vector<Fingerprint> expected = Distinct(17000);
  std::vector<Fingerprint> actual(expected.begin() + 8500, expected.end());
  actual.insert(actual.end(), expected.begin(), expected.begin() + 8500);
  EXPECT_EQ(CountOf(Lined(expected, actual)), (Counted{8500, 8500, 8500}));
}

}  // namespace
}  // namespace orvane::host
