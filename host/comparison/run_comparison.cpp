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

  // The next document read and made comparable; `document` is none at the side's end.
  std::optional<ReadError> Next(std::optional<SideDocument>& document, ComparedDocument& compared) {
    if (auto error = Said(source_->Next(document))) return error;
    if (document) {
      compared = ReadComparedDocument(document->text, document->kind, ignored_);
      ++numbered_;
    }
    return std::nullopt;
  }

  // The error of a second reading that does not give what the first gave.
  ReadError Changed() const { return {std::string(name_) + ": " + path_ + " changed while it was compared"}; }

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

struct Reading {
  std::optional<SideDocument> document;
  ComparedDocument compared;
};

// The first reading: the documents both sides begin with alike are counted, the rest kept
// as fingerprints.
std::optional<ReadError> FirstReading(Side& expected, Side& actual, size_t& alike) {
  Reading e, a;
  bool parted = false;
  alike = 0;
  do {
    if (auto error = expected.Next(e.document, e.compared)) return error;
    if (auto error = actual.Next(a.document, a.compared)) return error;
    if (!parted && e.document && a.document && e.compared.fingerprint == a.compared.fingerprint) {
      ++alike;
      continue;
    }
    parted = true;
    if (e.document) expected.fingerprints().push_back(e.compared.fingerprint);
    if (a.document) actual.fingerprints().push_back(a.compared.fingerprint);
  } while (e.document || a.document);
  return std::nullopt;
}

// The second reading, in step with the lining up.
class Walk {
 public:
  Walk(Side& expected, Side& actual, size_t alike, const DifferenceSink& sink,
       ComparisonCount& count)
      : expected_(expected), actual_(actual), alike_(alike), sink_(sink), count_(count) {}

  // False when the sink stopped the walk.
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
      } else {
        goOn = AddedOrRemoved(step.kind == Step::Kind::kAdded);
      }
    }
    return std::nullopt;
  }

  // Both sides must end where their first reading ended.
  std::optional<ReadError> End() {
    for (Side* side : {&expected_, &actual_}) {
      Reading after;
      if (auto error = side->Next(after.document, after.compared)) return error;
      if (after.document) return side->Changed();
    }
    return std::nullopt;
  }

 private:
  std::optional<ReadError> Read(Side& side, Reading& reading) {
    if (auto error = side.Next(reading.document, reading.compared)) return error;
    if (!reading.document) return side.Changed();
    const size_t index = side.numbered() - 1;
    if (index >= alike_ &&
        !(reading.compared.fingerprint == side.fingerprints()[index - alike_])) {
      return side.Changed();
    }
    return std::nullopt;
  }

  std::optional<ReadError> Paired(bool& goOn) {
    const size_t index = expected_.numbered() - 1;
    if (index < alike_ && !(e_.compared.fingerprint == a_.compared.fingerprint)) {
      return expected_.Changed();
    }
    ++count_.compared;
    const DocumentPair pair{expected_.numbered(), e_.document->kind, e_.document->place,
                            a_.document->place};
    const std::vector<Difference> differences = CompareDocuments(e_.compared, a_.compared);
    count_.changed += !differences.empty();
    for (const Difference& difference : differences) {
      if (!(goOn = sink_(pair, difference))) break;
    }
    return std::nullopt;
  }

  bool AddedOrRemoved(bool added) {
    const Reading& reading = added ? a_ : e_;
    const SideDocument& document = *reading.document;
    ++(added ? count_.added : count_.removed);
    DocumentPair pair{(added ? actual_ : expected_).numbered(), document.kind, {}, {}};
    (added ? pair.actual : pair.expected) = document.place;
    return sink_(pair, {added ? Difference::Change::kAdded : Difference::Change::kRemoved,
                        {}, {}, {}, {}, DocumentSummary(reading.compared)});
  }

  Side& expected_;
  Side& actual_;
  size_t alike_;
  const DifferenceSink& sink_;
  ComparisonCount& count_;
  Reading e_, a_;
};

}  // namespace

std::string ComparisonCount::Summary() const {
  return "receipts compared: " + std::to_string(compared) + ", changed: " +
         std::to_string(changed) + ", added: " + std::to_string(added) +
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
