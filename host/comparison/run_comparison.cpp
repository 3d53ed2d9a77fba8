#include "host/comparison/run_comparison.h"

#include <memory>
#include <vector>

#include "host/comparison/alignment.h"
#include "host/comparison/document_sources.h"

namespace orvane::host {
namespace {

// A side as the comparison reads it, a document at a time.
class Side {
 public:
  Side(const char* name, const std::string& path, const IgnoredAttributes& ignored)
      : name_(name), path_(path), ignored_(ignored) {}

  std::optional<ReadError> Open() {
    numbered_ = 0;
    return Said(OpenSide(path_, source_));
  }

  // The next document; none at the side's end.
  std::optional<ReadError> Next(std::optional<SideDocument>& document) {
    if (auto error = Said(source_->Next(document))) return error;
    numbered_ += document.has_value();
    return std::nullopt;
  }

  ComparedDocument Compared(const SideDocument& document) const {
    if (!document.problem.empty()) {
      return UnreadDocument(document.text, document.kind, document.problem);
    }
    return ReadComparedDocument(document.text, document.kind, ignored_);
  }

  // The error of a second reading that does not give what the first gave.
  ReadError Changed() const {
    return {std::string(name_) + ": " + path_ + " changed while it was compared"};
  }

  size_t numbered() const { return numbered_; }
  std::vector<Fingerprint>& fingerprints() { return fingerprints_; }

 private:
  std::optional<ReadError> Said(std::optional<ReadError> error) const {
    if (!error) return error;
    return ReadError{std::string(name_) + ": " + error->message};
  }

  const char* name_;
  const std::string& path_;
  const IgnoredAttributes& ignored_;
  std::unique_ptr<DocumentSource> source_;
  size_t numbered_ = 0;
  // From the first document where the sides part: the ones before are alike on both.
  std::vector<Fingerprint> fingerprints_;
};

bool operator==(const Fingerprint& a, const Fingerprint& b) {
  return a.content == b.content && a.shape == b.shape;
}

// Two documents of one kind written alike are alike: nothing needs reading in them.
bool WrittenAlike(const SideDocument& a, const SideDocument& b) {
  return a.kind == b.kind && a.text == b.text;
}

// The first reading: the documents both sides begin with alike are counted, the rest kept
// as fingerprints.
std::optional<ReadError> FirstReading(Side& expected, Side& actual, size_t& alike) {
  std::optional<SideDocument> e, a;
  bool parted = false;
  alike = 0;
  do {
    if (auto error = expected.Next(e)) return error;
    if (auto error = actual.Next(a)) return error;
    if (!parted && e && a && WrittenAlike(*e, *a)) {
      ++alike;
      continue;
    }
    const std::optional<Fingerprint> eKey =
        e ? std::optional(expected.Compared(*e).fingerprint) : std::nullopt;
    const std::optional<Fingerprint> aKey =
        a ? std::optional(actual.Compared(*a).fingerprint) : std::nullopt;
    if (!parted && eKey && aKey && *eKey == *aKey) {
      ++alike;
      continue;
    }
    parted = true;
    if (eKey) expected.fingerprints().push_back(*eKey);
    if (aKey) actual.fingerprints().push_back(*aKey);
  } while (e || a);
  return std::nullopt;
}

// The second reading, in step with the lining up.
class Walk {
 public:
  Walk(Side& expected, Side& actual, size_t alike, const DifferenceSink& sink,
       ComparisonCount& count)
      : expected_(expected), actual_(actual), alike_(alike), sink_(sink), count_(count) {}

  // `goOn` false when the sink stopped the walk.
  std::optional<ReadError> Take(const Step& step, bool& goOn) {
    for (size_t i = 0; i < step.count && goOn; ++i) {
      if (step.kind != Step::Kind::kAdded) {
        if (auto error = Read(expected_, e_)) return error;
      }
      if (step.kind != Step::Kind::kRemoved) {
        if (auto error = Read(actual_, a_)) return error;
      }
      if (step.kind == Step::Kind::kPaired) {
        if (auto error = Paired(goOn)) return error;
      } else if (auto error = AddedOrRemoved(step.kind == Step::Kind::kAdded, goOn)) {
        return error;
      }
    }
    return std::nullopt;
  }

  // Both sides must end where their first reading ended.
  std::optional<ReadError> End() {
    for (Side* side : {&expected_, &actual_}) {
      std::optional<SideDocument> after;
      if (auto error = side->Next(after)) return error;
      if (after) return side->Changed();
    }
    return std::nullopt;
  }

 private:
  static std::optional<ReadError> Read(Side& side, std::optional<SideDocument>& document) {
    if (auto error = side.Next(document)) return error;
    if (!document) return side.Changed();
    return std::nullopt;
  }

  // The document made comparable, and the same as the first reading found it.
  std::optional<ReadError> Compared(Side& side, const SideDocument& document,
                                    ComparedDocument& compared) const {
    compared = side.Compared(document);
    const size_t index = side.numbered() - 1;
    if (index >= alike_ && !(compared.fingerprint == side.fingerprints()[index - alike_])) {
      return side.Changed();
    }
    return std::nullopt;
  }

  std::optional<ReadError> Paired(bool& goOn) {
    ++count_.compared;
    if (WrittenAlike(*e_, *a_)) return std::nullopt;
    ComparedDocument expected, actual;
    if (auto error = Compared(expected_, *e_, expected)) return error;
    if (auto error = Compared(actual_, *a_, actual)) return error;
    if (expected_.numbered() <= alike_ && !(expected.fingerprint == actual.fingerprint)) {
      return expected_.Changed();
    }
    const DocumentPair pair{expected_.numbered(), e_->kind, e_->place, a_->place};
    const std::vector<Difference> differences = CompareDocuments(expected, actual);
    count_.changed += !differences.empty();
    for (const Difference& difference : differences) {
      if (!(goOn = sink_(pair, difference))) break;
    }
    return std::nullopt;
  }

  std::optional<ReadError> AddedOrRemoved(bool added, bool& goOn) {
    Side& side = added ? actual_ : expected_;
    const SideDocument& document = added ? *a_ : *e_;
    ComparedDocument compared;
    if (auto error = Compared(side, document, compared)) return error;
    ++(added ? count_.added : count_.removed);
    DocumentPair pair{side.numbered(), document.kind, {}, {}};
    (added ? pair.actual : pair.expected) = document.place;
    goOn = sink_(pair, {added ? Difference::Change::kAdded : Difference::Change::kRemoved,
                        {},
                        {},
                        {},
                        {},
                        DocumentSummary(compared)});
    return std::nullopt;
  }

  Side& expected_;
  Side& actual_;
  size_t alike_;
  const DifferenceSink& sink_;
  ComparisonCount& count_;
  std::optional<SideDocument> e_, a_;
};

}  // namespace

std::string ComparisonCount::Summary() const {
  return "receipts compared: " + std::to_string(compared) +
         ", changed: " + std::to_string(changed) + ", added: " + std::to_string(added) +
         ", removed: " + std::to_string(removed);
}

std::optional<ReadError> CompareRuns(const ComparisonRequest& request, const DifferenceSink& sink,
                                     ComparisonCount& count) {
  Side expected("EXPECTED", request.expected, request.ignored);
  Side actual("ACTUAL", request.actual, request.ignored);
  if (auto error = expected.Open()) return error;
  if (auto error = actual.Open()) return error;
  size_t alike = 0;
  if (auto error = FirstReading(expected, actual, alike)) return error;
  std::vector<Step> steps{{Step::Kind::kPaired, alike}};
  const std::vector<Fingerprint>& e = expected.fingerprints();
  const std::vector<Fingerprint>& a = actual.fingerprints();
  for (const Step& step : LineUp(e.data(), e.size(), a.data(), a.size())) steps.push_back(step);
  if (auto error = expected.Open()) return error;
  if (auto error = actual.Open()) return error;
  Walk walk(expected, actual, alike, sink, count);
  bool goOn = true;
  for (const Step& step : steps) {
    if (auto error = walk.Take(step, goOn)) return error;
    if (!goOn) return std::nullopt;
  }
  return walk.End();
}

}  // namespace orvane::host
