/*
 * Writes checked documents as JUnit test cases on a seekable stream, with the totals filled in
 * last. The constructor writes a header as wide as it can become, Add and AddUnreadLog put out one
 * case each through AddCase, and Finish closes the suites and writes the true header over the
 * first. NameCounts numbers cases whose names would otherwise be equal. JunitFile opens the file,
 * holds the report on it and commits it after Finish.
 */
#include "host/reports/junit_report.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_slip.h"
#include "host/reports/document_title.h"
#include "host/reports/markup.h"
#include "host/reports/new_file.h"

namespace orvane::host {
namespace {

// Part of Header, so that rewriting from the first byte of the stream restores it as well.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kSlipMargin[] = "  | ";
// The widest time the header leaves room for: over thirty thousand years.
constexpr double kLongestSeconds = 999999999999.999;
// The hexadecimal digits of a fingerprint a name shows.
constexpr int kFingerprintDigits = 8;

// The findings that fail the test case, and those that are only reported beside it.
struct Sorted {
  std::vector<const Finding*> failing;
  std::vector<const Finding*> reported;
};

// Keeps the order of the findings, so the front of `failing` is the first that fails the case.
// When strict, all of them fail and `reported` stays empty. The pointers are good only as long as
// `checked` is.
Sorted Sort(const CheckedDocument& checked, bool strict) {
  Sorted sorted;
  for (const Finding& finding : checked.findings) {
    const bool fails = strict || RowOf(finding.rule).severity == Severity::kError;
    (fails ? sorted.failing : sorted.reported).push_back(&finding);
  }
  return sorted;
}

// Begins with a space so that calls can be chained after a tag's name. The value is escaped here
// and must be passed raw.
std::string Attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + MarkupText(value) + "\"";
}

// Returns text already escaped, ready to stand inside an element.
std::string Lines(const std::vector<const Finding*>& findings, size_t record) {
  std::string text;
  for (const Finding* finding : findings) text += MarkupText(FindingLine(record, *finding)) + "\n";
  return text;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string Hexadecimal(uint64_t value, int digits) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<size_t>(digits), '0');
  // Filled from the last digit back, so higher digits that do not fit are dropped: 0x1a2b3 in 4
  // digits is "a2b3".
  for (size_t i = text.size(); i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

std::string Property(std::string_view name, std::string_view value) {
  return "      <property" + Attribute("name", name) + Attribute("value", value) + "/>\n";
}

}  // namespace

uint64_t NameCounts::Add(std::string_view name) {
  // Only the fingerprint is kept, never the name, so names with equal fingerprints share a count.
  // A fingerprint of 0 becomes 1, because 0 marks an empty slot.
  const uint64_t key = std::max<uint64_t>(TextFingerprint(name), 1);
  if (Insert(key)) return 1;
  // The first repeat enters 1 and raises it to 2, the next makes it 3. A name given once has no
  // entry here.
  return ++repeated_.try_emplace(key, 1).first->second;
}

bool NameCounts::Insert(uint64_t key) {
  // Keeps at least a quarter of the slots empty, without which the search below might never end.
  // 16 slots hold 12 keys; at the next call 4 * 13 > 48 and the table doubles. An empty table
  // grows here too, before its first use.
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
  // Works as a remainder only while the size is a power of two, which Grow keeps by starting at 16
  // and doubling.
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(key) & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    if (slots_[at] == key) return false;
  }
  slots_[at] = key;
  ++used_;
  return true;
}

void NameCounts::Grow() {
  std::vector<uint64_t> old(std::max<size_t>(16, 2 * slots_.size()), 0);
  // After the swap slots_ is the larger, empty table and `old` holds the keys. Putting them back
  // cannot call Grow again, as 12 keys are far below the limit of 32 slots.
  old.swap(slots_);
  used_ = 0;
  for (const uint64_t key : old) {
    if (key != 0) Insert(key);
  }
}

JunitReport::JunitReport(std::ostream& out, std::string_view logPath, JunitOptions options)
    : out_(out), options_(std::move(options)), timestamp_(LocalTimestamp()),
      hostname_(MachineName()) {
  if (hostname_.empty()) hostname_ = "localhost";
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  // The widest header is written first to hold the place: 20 digits for each count and 16
  // characters for a time. The closing ">" is left out of headerRoom_, so it stays where it is
  // when Finish writes over the rest.
  const Counts most{kMost, kMost, kMost, kLongestSeconds};
  const std::string widest = Header(most, most);
  headerRoom_ = widest.size();
  out_ << widest << ">\n    <properties>\n"
       << Property("version", "orvane-host " ORVANE_COMPONENT_VERSION) << Property("log", logPath)
       << Property("strict", options_.strict ? "true" : "false") << "    </properties>\n";
}

// The counts take as many digits as they ever can; the room a smaller count leaves is spaces
// before the testsuite tag's end, where XML allows them. Only the suite says what was skipped
// (nothing): the format has no such count for the suites together.
std::string JunitReport::Header(const Counts& all, const Counts& suite) const {
  // Leaves the tag open, so that the caller can add attributes or close it.
  const auto tag = [&](std::string_view element, std::string_view name, const Counts& counts) {
    return "<" + std::string(element) + Attribute("name", name) +
           Attribute("tests", std::to_string(counts.tests)) +
           Attribute("failures", std::to_string(counts.failures)) +
           Attribute("errors", std::to_string(counts.errors)) +
           Attribute("time", Seconds(counts.seconds));
  };
  return std::string(kDeclaration) + tag("testsuites", "orvane-host check", all) + ">\n  " +
         tag("testsuite", options_.suite, suite) + Attribute("skipped", "0") +
         Attribute("timestamp", timestamp_) + Attribute("hostname", hostname_);
}

// Moves the mark on as it reads it, so each case is charged with the time since the one before,
// reading and checking included.
double JunitReport::Lap() {
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - lap_).count();
  lap_ = now;
  return seconds;
}

std::string JunitReport::CaseName(const CheckedDocument& checked, std::string_view operation) {
  const std::string mark =
      checked.fingerprint == 0 ? "" : Hexadecimal(checked.fingerprint, kFingerprintDigits);
  const std::string name = DocumentDescription(checked, mark);
  // Counted for each operation apart, the line break keeping the two parts distinct. The second
  // alike becomes "receipt 3fa2c1d0, total 45.00 #2".
  const uint64_t alike = namesGiven_.Add(std::string(operation) + '\n' + name);
  return alike == 1 ? name : name + " #" + std::to_string(alike);
}

// One test case; `element` empty for one that passes.
void JunitReport::AddCase(std::string_view classname, const std::string& name,
                          std::string_view element, const std::string& message,
                          std::string_view type, const std::string& text,
                          const std::string& output) {
  // `message` is escaped by Attribute and must come raw, while `text` and `output` go out as they
  // are and must come escaped.
  ++counts_.tests;
  out_ << "    <testcase" << Attribute("name", name) << Attribute("classname", classname)
       << Attribute("time", Seconds(Lap())) << ">\n";
  if (!element.empty()) {
    ++(element == "error" ? counts_.errors : counts_.failures);
    out_ << "      <" << element << Attribute("message", message) << Attribute("type", type)
         << ">" << text << "</" << element << ">\n";
  }
  out_ << "      <system-out>" << output << "</system-out>\n    </testcase>\n";
}

void JunitReport::Add(const CheckedDocument& checked, size_t record, std::string_view operation) {
  const std::string_view classname = operation.empty() ? "Document" : operation;
  const std::string name = CaseName(checked, classname);
  // The record is said first, for finding the document in the log: it is no part of the
  // name, which one receipt more before it would change.
  std::string output = "record " + std::to_string(record) + "\n";
  const Sorted sorted = Sort(checked, options_.strict);
  output += Lines(sorted.reported, record);
  // Also drawn for a document that passes with warnings only.
  if (!checked.findings.empty()) {
    // The slip shows the receipt the findings are about.
    for (const std::string& line : SlipLines(checked, options_.slipWidth)) {
      output += MarkupText(kSlipMargin + line) + "\n";
    }
  }
  if (sorted.failing.empty()) return AddCase(classname, name, "", "", "", "", output);
  // A document that could not be read is an error of the input, not a failed receipt.
  const Finding& first = *sorted.failing.front();
  // The message and type come from the first failing finding alone; the element's text lists all
  // that fail.
  AddCase(classname, name, Unread(checked) ? "error" : "failure", FindingLine(record, first),
          RowOf(first.rule).name, Lines(sorted.failing, record), output);
}

void JunitReport::AddUnreadLog(const std::string& why) {
  AddCase("Log", "the log read to its end", "error", why, "unreadable-log",
          MarkupText(why) + "\n", "");
}

// The suite is kept and written unchanged after the log's, so it must be a complete element. Its
// counts go to the totals only.
void JunitReport::AppendSuite(std::string suite, uint64_t tests, uint64_t failures) {
  appendedSuites_ += suite;
  appended_.tests += tests;
  appended_.failures += failures;
}

void JunitReport::Finish() {
  // Appended suites do not count as documents. A log reported through AddUnreadLog already has a
  // case, so it does not get this one as well.
  if (options_.requireDocuments && counts_.tests == 0) {
    const std::string why = "the log holds no document: nothing reached the register";
    AddCase("Log", "the log holds documents", "failure", why, "no-documents",
            MarkupText(why) + "\n", "");
  }
  out_ << "  </testsuite>\n" << appendedSuites_ << "</testsuites>\n";
  counts_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  const Counts all{counts_.tests + appended_.tests, counts_.failures + appended_.failures,
                   counts_.errors, counts_.seconds};
  // Spaces make up the difference to headerRoom_: 12 tests take 2 digits of 20 and leave 18.
  // Nothing may be written after this, as the stream now stands just behind the header and would
  // overwrite the properties.
  const std::string header = Header(all, counts_);
  out_.seekp(0);
  out_ << header << std::string(headerRoom_ - header.size(), ' ');
}

JunitFile::JunitFile(std::string path, std::string logPath, JunitOptions options)
    : file_(std::move(path), {kJunitMark, "--junit"}), logPath_(std::move(logPath)),
      options_(std::move(options)) {}

std::optional<std::string> JunitFile::Open() {
  if (auto problem = file_.Open()) return problem;
  report_.emplace(file_.out(), logPath_, options_);
  return std::nullopt;
}

// Needs an Open that succeeded. The counts must be in the header before the file is committed.
std::optional<std::string> JunitFile::Finish() {
  report_->Finish();
  return file_.Commit(logPath_);
}

}  // namespace orvane::host
