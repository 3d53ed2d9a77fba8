#include "host/reports/html_report.h"

#include <algorithm>

#include "host/receipts/receipt_slip.h"
#include "host/reports/coverage_section.h"
#include "host/reports/document_title.h"
#include "host/reports/markup.h"

namespace orvane::host {
namespace {

// Links to receipts kept for each rule; the rest are counted.
constexpr size_t kLinkedRecords = 100;
constexpr size_t kNoLine = SIZE_MAX;

// Nothing may run, load or be sent: only the page's own style sheet applies.
constexpr char kPolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";

// %WIDTH% is the slip's width in characters.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light}
body{margin:0;padding:1.5em;background:#d9d9d6;color:#222;font:15px/1.4 sans-serif;
display:flex;flex-direction:column;align-items:flex-start}
header{order:-1;background:#fff;padding:1em 1.5em;margin-bottom:1em;border-radius:4px}
h1{font-size:1.3em;margin:0 0 .4em}
table{border-collapse:collapse}
th,td{text-align:left;padding:.2em .8em .2em 0;vertical-align:top}
td:first-child{white-space:nowrap}
tr.error td:first-child{color:#b00000}
tr.warning td:first-child{color:#8a5300}
section{margin:1.2em 0;content-visibility:auto;contain-intrinsic-size:auto 30em}
h2{font-size:1em;font-weight:normal;margin:0 0 .3em}
h2 a{color:inherit}
.l{display:flex;align-items:stretch}
.l>code{flex:none;box-sizing:content-box;width:%WIDTH%ch;min-height:1.35em;padding:0 1.5ch;
background:#fff;white-space:pre;font:14px/1.35 "DejaVu Sans Mono",monospace}
.l.error>code{background:#ffd9d9;box-shadow:inset 4px 0 #c00000}
.l.warning>code{background:#ffefc2;box-shadow:inset 4px 0 #d08a00}
.l>span{margin-left:1em;max-width:60ch;font-size:.9em}
span.error{color:#b00000}
span.warning{color:#8a5300}
.l.top>code{min-height:.5em;border-top:6px solid #9a9a9a;box-shadow:none}
.top.error>code{border-top-color:#c00000;background:#fff}
.top.warning>code{border-top-color:#d08a00;background:#fff}
.end>code{min-height:1em}
@media print{
body{display:block;background:#fff;padding:0}
section{break-after:page;break-inside:avoid;content-visibility:visible}
.l>code{border:0 solid #999;border-width:0 1px}
}
)";

std::string RecordAnchor(size_t record) { return "record-" + std::to_string(record); }

std::string_view SeverityClass(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// The worst severity among findings, as a class.
std::string_view WorstClass(const std::vector<const Finding*>& findings) {
  if (findings.empty()) return "";
  const bool error = std::any_of(findings.begin(), findings.end(), [](const Finding* f) {
    return RowOf(f->rule).severity == Severity::kError;
  });
  return error ? "error" : "warning";
}

// The line a finding sits beside: the line that prints its attribute, else the first line of
// its position; none for a finding about the document as a whole.
size_t LineOf(const std::vector<SlipLine>& lines, const Finding& finding) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].Shows(finding)) return i;
  }
  if (finding.position == 0) return kNoLine;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].position == finding.position) return i;
  }
  return kNoLine;
}

// One line of the strip, of the classes given, with the findings beside it.
void WriteLine(std::ostream& out, std::string_view classes, std::string_view worst,
               std::string_view text, const std::vector<const Finding*>& findings,
               size_t record) {
  out << "<div class=\"" << classes << (worst.empty() ? "" : " ") << worst << "\"><code>"
      << MarkupText(text) << "</code>";
  for (const Finding* finding : findings) {
    out << "<span class=\"" << SeverityClass(RowOf(finding->rule).severity) << "\">"
        << MarkupText(FindingLine(record, *finding)) << "</span>";
  }
  out << "</div>\n";
}

}  // namespace

HtmlReport::HtmlReport(std::ostream& out, std::string_view logName, size_t width)
    : out_(out), logName_(logName), width_(width) {
  std::string style(kStyle);
  const std::string_view mark = "%WIDTH%";
  style.replace(style.find(mark), mark.size(), std::to_string(width));
  out_ << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n"
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"" << kPolicy << "\"/>\n"
       << "<meta name=\"referrer\" content=\"no-referrer\"/>\n"
       << "<title>receipts of " << MarkupText(logName_) << "</title>\n<style>" << style
       << "</style>\n</head>\n<body>\n";
}

void HtmlReport::Count(const CheckedDocument& checked, size_t record) {
  bool hasError = false;
  for (const Finding& finding : checked.findings) {
    const Severity severity = RowOf(finding.rule).severity;
    ++(severity == Severity::kError ? errors_ : warnings_);
    hasError = hasError || severity == Severity::kError;
    RuleTally& tally = rules_[finding.rule];
    ++tally.findings;
    if (tally.lastRecord == record) continue;
    tally.lastRecord = record;
    ++tally.receipts;
    if (tally.firstRecords.size() < kLinkedRecords) tally.firstRecords.push_back(record);
  }
  faulty_ += hasError;
}

void HtmlReport::Add(const CheckedDocument& checked, size_t record, std::string_view operation) {
  Count(checked, record);
  const std::vector<SlipLine>& lines = slip_.Lay(checked, width_);
  std::vector<std::vector<const Finding*>> beside(lines.size());
  std::vector<const Finding*> atTop;
  for (const Finding& finding : checked.findings) {
    const size_t line = LineOf(lines, finding);
    (line == kNoLine ? atTop : beside[line]).push_back(&finding);
  }
  const std::string anchor = RecordAnchor(record);
  out_ << "<section id=\"" << anchor << "\">\n<h2><a href=\"#" << anchor << "\">"
       << MarkupText(DocumentTitle(checked, record)) << "</a> · "
       << MarkupText(operation.empty() ? "a document on its own" : operation) << "</h2>\n";
  // The strip's top is marked by the worst of its findings, and carries those of no line.
  std::vector<const Finding*> all;
  for (const Finding& finding : checked.findings) all.push_back(&finding);
  WriteLine(out_, "l top", WorstClass(all), "", atTop, record);
  for (size_t i = 0; i < lines.size(); ++i) {
    WriteLine(out_, "l", WorstClass(beside[i]), lines[i].text, beside[i], record);
  }
  out_ << "<div class=\"l end\"><code></code></div>\n</section>\n";
}

void HtmlReport::Finish(const DocumentCount& count) {
  if (coverage_ != nullptr) WriteCoverageSection(out_, *coverage_);
  out_ << "<header>\n<h1>receipts of " << MarkupText(logName_) << "</h1>\n<p>documents: "
       << count.documents << " · with an error: " << faulty_ << " · errors: " << errors_
       << " · warnings: " << warnings_
       << " · records without a document: " << count.withoutDocument << "</p>\n";
  if (!rules_.empty()) {
    out_ << "<table>\n<tr><th>rule</th><th>severity</th><th>findings</th><th>receipts</th></tr>\n";
    for (const auto& [rule, tally] : rules_) {
      const RuleRow& row = RowOf(rule);
      out_ << "<tr class=\"" << SeverityClass(row.severity) << "\"><td>" << MarkupText(row.name)
           << "</td><td>" << SeverityClass(row.severity) << "</td><td>" << tally.findings
           << "</td><td>";
      for (size_t record : tally.firstRecords) {
        out_ << "<a href=\"#" << RecordAnchor(record) << "\">" << record << "</a> ";
      }
      if (tally.receipts > tally.firstRecords.size()) {
        out_ << "and " << tally.receipts - tally.firstRecords.size() << " more";
      }
      out_ << "</td></tr>\n";
    }
    out_ << "</table>\n";
  }
  out_ << "</header>\n</body>\n</html>\n";
}

}  // namespace orvane::host
