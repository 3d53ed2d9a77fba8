#include "host/comparison/run_comparison.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "host/comparison/alignment.h"
#include "host/comparison/document_sources.h"

namespace orvane::host {
namespace {

// How many documents apart the places lie where a side's reading may resume.
constexpr size_t kResumeEvery = 64;

bool operator==(const Fingerprint& a, const Fingerprint& b) {
  return a.content == b.content && std::equal(std::begin(a.sketch), std::end(a.sketch), b.sketch);
}

// A side as the comparison reads it: once through, in step with the other, keeping a
// fingerprint of each document from where the sides part; then again only at the documents
// a difference is told of, from the nearest place kept.
class Side {
 public:
  Side(const char* name, const std::string& path, const IgnoredAttributes& ignored)
      : name_(name), path_(path), ignored_(ignored) {}

  std::optional<ReadError> Open() { return Said(OpenSide(path_, source_)); }

  // The next document of the first reading; none at the side's end.
  std::optional<ReadError> Next(std::optional<SideDocument>& document) {
    return Said(source_->Next(document));
  }

  ComparedDocument Compared(const SideDocument& document) const {
    return ReadComparedDocument(document.text, document.kind, ignored_);
  }

  // The fingerprint of the next document of the first reading, from where the sides part.
  void Keep(const Fingerprint& fingerprint, const Resume& resume) {
    if (fingerprints_.size() % kResumeEvery == 0) resumes_.push_back(resume);
    fingerprints_.push_back(fingerprint);
  }

  // The document kept at `index`, read again and made comparable.
  std::optional<ReadError> At(size_t index, SideDocument& document, ComparedDocument& compared) {
    if (!positioned_ || index < next_ || index / kResumeEvery > next_ / kResumeEvery) {
      if (auto error = Said(source_->Seek(resumes_[index / kResumeEvery]))) return error;
      next_ = index / kResumeEvery * kResumeEvery;
      positioned_ = true;
    }
    std::optional<SideDocument> read;
    for (; next_ <= index; ++next_) {
      if (auto error = Next(read)) return error;
      if (!read) return Changed();
    }
    document = std::move(*read);
    compared = Compared(document);
    if (!(compared.fingerprint == fingerprints_[index])) return Changed();
    return std::nullopt;
  }

  const std::vector<Fingerprint>& fingerprints() const { return fingerprints_; }

 private:
  std::optional<ReadError> Said(std::optional<ReadError> error) const {
    if (!error) return error;
    return ReadError{std::string(name_) + ": " + error->message};
  }

  // The error of a second reading that does not give what the first gave.
  ReadError Changed() const {
    return {std::string(name_) + ": " + path_ + " changed while it was compared"};
  }

  const char* name_;
  const std::string& path_;
  const IgnoredAttributes& ignored_;
  std::unique_ptr<DocumentSource> source_;
  // From the first document where the sides part: the ones before are alike on both.
  std::vector<Fingerprint> fingerprints_;
  std::vector<Resume> resumes_;  // of every kResumeEvery-th document kept
  size_t next_ = 0;              // the index the second reading gives next
  bool positioned_ = false;
};

// Two documents of one kind written alike are alike: nothing needs reading in them.
bool WrittenAlike(const SideDocument& a, const SideDocument& b) {
  return a.kind == b.kind && a.text == b.text;
}

// The last few documents of one side with their fingerprints: a document of the other side
// written alike with one of them (the sides a document or two out of step) is not parsed again.
class Recent {
 public:
  const Fingerprint* Find(const SideDocument& document) const {
    for (const auto& [seen, fingerprint] : documents_) {
      if (WrittenAlike(seen, document)) return &fingerprint;
    }
    return nullptr;
  }
  void Add(SideDocument document, const Fingerprint& fingerprint) {
    if (documents_.size() == kKept) documents_.pop_front();
    documents_.emplace_back(std::move(document), fingerprint);
  }

 private:
  static constexpr size_t kKept = 4;
  std::deque<std::pair<SideDocument, Fingerprint>> documents_;
};

// An --ignore that no document of either side holds: a name mistyped ignores nothing.
std::optional<ReadError> UnheldIgnored(const IgnoredAttributes& ignored) {
  const std::vector<std::string> unheld = ignored.Unheld();
  if (unheld.empty()) return std::nullopt;
  return ReadError{"--ignore " + unheld.front() +
                   ": no document on either side holds such an attribute (an attribute's name,"
                   " or Element/Attribute)"};
}

// The one reading: the documents both sides begin with alike are counted, the rest kept as
// fingerprints.
class FirstReading {
 public:
  FirstReading(Side& expected, Side& actual, const IgnoredAttributes& ignored)
      : expected_(expected), actual_(actual), ignored_(ignored) {}

  std::optional<ReadError> Read(size_t& alike) {
    std::optional<SideDocument> e, a;
    bool parted = false;
    alike = 0;
    do {
      if (auto error = expected_.Next(e)) return error;
      if (auto error = actual_.Next(a)) return error;
      if (!parted && e && a && WrittenAlike(*e, *a)) {
        // Read only to learn which names to ignore the documents hold, while one is unheld.
        if (!ignored_.AllHeld()) expected_.Compared(*e);
        ++alike;
        continue;
      }
      const std::optional<Fingerprint> eKey = FingerprintOf(expected_, e, actualRecent_);
      const std::optional<Fingerprint> aKey =
          e && a && WrittenAlike(*e, *a) ? eKey : FingerprintOf(actual_, a, expectedRecent_);
      if (!parted && eKey && aKey && *eKey == *aKey) {
        ++alike;
        continue;
      }
      parted = true;
      if (eKey) {
        expected_.Keep(*eKey, e->resume);
        expectedRecent_.Add(std::move(*e), *eKey);
      }
      if (aKey) {
        actual_.Keep(*aKey, a->resume);
        actualRecent_.Add(std::move(*a), *aKey);
      }
    } while (e || a);
    return UnheldIgnored(ignored_);
  }

 private:
  // The document's fingerprint, taken from the other side's recent one written alike.
  std::optional<Fingerprint> FingerprintOf(const Side& side,
                                           const std::optional<SideDocument>& document,
                                           const Recent& otherSide) const {
    if (!document) return std::nullopt;
    if (const Fingerprint* alike = otherSide.Find(*document)) return *alike;
    return side.Compared(*document).fingerprint;
  }

  Side& expected_;
  Side& actual_;
  const IgnoredAttributes& ignored_;
  Recent expectedRecent_, actualRecent_;
};

// The lining up walked: the documents a difference is told of read again, two at a time.
class Walk {
 public:
  Walk(Side& expected, Side& actual, size_t alike, const DifferenceSink& sink,
       ComparisonCount& count)
      : expected_(expected), actual_(actual), alike_(alike), sink_(sink), count_(count) {}

  // `goOn` false when the sink stopped the walk.
  std::optional<ReadError> Take(const Step& step, bool& goOn) {
    for (size_t i = 0; i < step.count && goOn; ++i) {
      if (step.kind == Step::Kind::kPaired) {
        if (auto error = Paired(goOn)) return error;
      } else if (auto error = AddedOrRemoved(step.kind == Step::Kind::kAdded, goOn)) {
        return error;
      }
    }
    return std::nullopt;
  }

 private:
  std::optional<ReadError> Paired(bool& goOn) {
    ++count_.compared;
    const size_t e = e_++, a = a_++;
    if (expected_.fingerprints()[e] == actual_.fingerprints()[a]) return std::nullopt;
    SideDocument eDocument, aDocument;
    ComparedDocument expected, actual;
    if (auto error = expected_.At(e, eDocument, expected)) return error;
    if (auto error = actual_.At(a, aDocument, actual)) return error;
    const DocumentPair pair{eDocument.kind, alike_ + e + 1, alike_ + a + 1, eDocument.place,
                            aDocument.place};
    const std::vector<Difference> differences = CompareDocuments(expected, actual);
    count_.changed += !differences.empty();
    for (const Difference& difference : differences) {
      if (!(goOn = sink_(pair, difference))) break;
    }
    return std::nullopt;
  }

  std::optional<ReadError> AddedOrRemoved(bool added, bool& goOn) {
    Side& side = added ? actual_ : expected_;
    const size_t index = added ? a_++ : e_++;
    SideDocument document;
    ComparedDocument compared;
    if (auto error = side.At(index, document, compared)) return error;
    ++(added ? count_.added : count_.removed);
    DocumentPair pair{document.kind, 0, 0, {}, {}};
    (added ? pair.actualNumber : pair.expectedNumber) = alike_ + index + 1;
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
  size_t e_ = 0, a_ = 0;  // the next kept document of each side
};

}  // namespace

std::string ComparisonCount::Summary() const {
  return "receipts compared: " + std::to_string(compared) +
         ", changed: " + std::to_string(changed) + ", added: " + std::to_string(added) +
         ", removed: " + std::to_string(removed);
}

namespace {

std::string Range(size_t first, size_t last) {
  return "[" + std::to_string(first) + "," + std::to_string(last) + "]";
}

// "receipts 5 to 17004" (numbered as one side numbers its documents, of any kind).
std::string Documents(size_t first, size_t last) {
  if (first > last) return "none";
  if (first == last) return "document " + std::to_string(first);
  return "documents " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

std::string ComparisonCount::SummaryJson() const {
  std::string stretches;
  for (const InOrderStretch& stretch : inOrder) {
    stretches += std::string(stretches.empty() ? "" : ",") + "{\"expected\":" +
                 Range(stretch.expectedFirst, stretch.expectedLast) +
                 ",\"actual\":" + Range(stretch.actualFirst, stretch.actualLast) + "}";
  }
  return "{\"summary\":{\"compared\":" + std::to_string(compared) +
         ",\"changed\":" + std::to_string(changed) + ",\"added\":" + std::to_string(added) +
         ",\"removed\":" + std::to_string(removed) + ",\"in_order\":[" + stretches + "]}}";
}

std::vector<std::string> ComparisonCount::InOrderNotes() const {
  std::vector<std::string> notes;
  for (const InOrderStretch& stretch : inOrder) {
    notes.push_back("EXPECTED " + Documents(stretch.expectedFirst, stretch.expectedLast) +
                    " and ACTUAL " + Documents(stretch.actualFirst, stretch.actualLast) +
                    " differ throughout a stretch too long to be lined up by likeness: they"
                    " are paired in order");
  }
  return notes;
}

std::optional<ReadError> CompareRuns(const ComparisonRequest& request, const DifferenceSink& sink,
                                     ComparisonCount& count) {
  Side expected("EXPECTED", request.expected, request.ignored);
  Side actual("ACTUAL", request.actual, request.ignored);
  if (auto error = expected.Open()) return error;
  if (auto error = actual.Open()) return error;
  size_t alike = 0;
  if (auto error = FirstReading(expected, actual, request.ignored).Read(alike)) return error;
  count.compared = alike;
  const std::vector<Fingerprint>& e = expected.fingerprints();
  const std::vector<Fingerprint>& a = actual.fingerprints();
  const LinedUp linedUp = LineUp(e.data(), e.size(), a.data(), a.size());
  for (const InOrder& stretch : linedUp.inOrder) {
    count.inOrder.push_back({alike + stretch.expected + 1, alike + stretch.expectedEnd,
                             alike + stretch.actual + 1, alike + stretch.actualEnd});
  }
  Walk walk(expected, actual, alike, sink, count);
  bool goOn = true;
  for (const Step& step : linedUp.steps) {
    if (auto error = walk.Take(step, goOn)) return error;
    if (!goOn) break;
  }
  return std::nullopt;
}

}  // namespace orvane::host
