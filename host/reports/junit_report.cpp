#include "host/reports/junit_report.h"

#include <limits>
#include <vector>

#include "host/receipts/receipt_slip.h"
#include "host/reports/document_title.h"
#include "host/reports/markup.h"

namespace orvane::host {
namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kSlipMargin[] = "  | ";

// The findings that fail the test case, and those that are only reported beside it.
struct Sorted {
  std::vector<const Finding*> failing;
  std::vector<const Finding*> reported;
};

Sorted Sort(const CheckedDocument& checked, bool strict) {
  Sorted sorted;
  for (const Finding& finding : checked.findings) {
    const bool fails = strict || RowOf(finding.rule).severity == Severity::kError;
    (fails ? sorted.failing : sorted.reported).push_back(&finding);
  }
  return sorted;
}

std::string Attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + MarkupText(value) + "\"";
}

std::string Lines(const std::vector<const Finding*>& findings, size_t record) {
  std::string text;
  for (const Finding* finding : findings) text += MarkupText(FindingLine(record, *finding)) + "\n";
  return text;
}

}  // namespace

JunitReport::JunitReport(std::ostream& out, std::string_view logName, JunitOptions options)
    : out_(out), suiteName_(logName), options_(options) {
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  const std::string widest = Header({kMost, kMost, kMost}, {kMost, kMost, kMost});
  headerRoom_ = widest.size();
  out_ << widest << ">\n";
}

// The counts take as many digits as they ever can; the room a smaller count leaves is spaces
// before the testsuite tag's end, where XML allows them.
std::string JunitReport::Header(const Counts& all, const Counts& suite) const {
  const auto tag = [&](std::string_view element, std::string_view name, const Counts& counts) {
    return "<" + std::string(element) + Attribute("name", name) +
           Attribute("tests", std::to_string(counts.tests)) +
           Attribute("failures", std::to_string(counts.failures)) +
           Attribute("errors", std::to_string(counts.errors)) + Attribute("skipped", "0") +
           Attribute("time", "0");
  };
  return std::string(kDeclaration) + tag("testsuites", "orvane-host check", all) + ">\n  " +
         tag("testsuite", suiteName_, suite);
}

void JunitReport::Add(const CheckedDocument& checked, size_t record, std::string_view operation) {
  ++counts_.tests;
  out_ << "    <testcase" << Attribute("name", DocumentTitle(checked, record))
       << Attribute("classname", operation.empty() ? "Document" : operation)
       << Attribute("time", "0");
  if (checked.findings.empty()) {
    out_ << "/>\n";
    return;
  }
  out_ << ">\n";
  const Sorted sorted = Sort(checked, options_.strict);
  if (!sorted.failing.empty()) {
    // A document that could not be read is an error of the input, not a failed receipt.
    const bool unread = Unread(checked);
    ++(unread ? counts_.errors : counts_.failures);
    const std::string_view element = unread ? "error" : "failure";
    const Finding& first = *sorted.failing.front();
    out_ << "      <" << element << Attribute("message", FindingLine(record, first))
         << Attribute("type", RowOf(first.rule).name) << ">" << Lines(sorted.failing, record)
         << "</" << element << ">\n";
  }
  // What passes is still said, and the slip shows the receipt the findings are about.
  std::string reported = Lines(sorted.reported, record);
  for (const std::string& line : SlipLines(checked, options_.slipWidth)) {
    reported += MarkupText(kSlipMargin + line) + "\n";
  }
  if (!reported.empty()) out_ << "      <system-out>" << reported << "</system-out>\n";
  out_ << "    </testcase>\n";
}

void JunitReport::AppendSuite(std::string suite, uint64_t tests, uint64_t failures) {
  appendedSuites_ += suite;
  appended_.tests += tests;
  appended_.failures += failures;
}

void JunitReport::Finish() {
  out_ << "  </testsuite>\n" << appendedSuites_ << "</testsuites>\n";
  const Counts all{counts_.tests + appended_.tests, counts_.failures + appended_.failures,
                   counts_.errors};
  const std::string header = Header(all, counts_);
  out_.seekp(0);
  out_ << header << std::string(headerRoom_ - header.size(), ' ');
}

JunitFile::JunitFile(std::string path, std::string logPath, JunitOptions options)
    : file_(std::move(path)), logPath_(std::move(logPath)), options_(options) {}

std::optional<std::string> JunitFile::Open() {
  if (auto problem = file_.Open(logPath_)) return problem;
  report_.emplace(file_.out(), FileName(logPath_), options_);
  return std::nullopt;
}

std::optional<std::string> JunitFile::Finish() {
  report_->Finish();
  return file_.Commit();
}

}  // namespace orvane::host
