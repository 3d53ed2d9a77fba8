/*
 * Draws checked documents as HTML slips and sums up their findings in a page written front to back
 * in one pass. Start writes the head and opens a temporary file, Add runs once for each document,
 * and Finish ends the page, so they must be called in that order. Add counts every document, then
 * sends one with findings straight to the page and a sound one to the temporary file, which Finish
 * copies in. The tallies kept by Count feed the banner and the table of rules. HtmlFile wraps the
 * page in a file that is committed at the end.
 */
#include "host/reports/html_report.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/receipts/receipt_slip.h"
#include "host/reports/coverage_section.h"
#include "host/reports/document_title.h"
#include "host/reports/markup.h"

namespace orvane::host {
namespace {

// Links to receipts kept for each rule; the rest are counted.
constexpr size_t kLinkedRecords = 100;
// Cannot be the index of a slip line, so LineOf can return it beside real indices.
constexpr size_t kNoLine = SIZE_MAX;

// Nothing may run, load or be sent: only the page's own style sheet applies.
constexpr char kPolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";

// %WIDTH% is the slip's width in characters. On a narrow screen each finding goes under its
// line, and the slip's type shrinks to keep the common width within a phone's.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light}
body{margin:0;padding:1.5em;background:#d9d9d6;color:#222;font:15px/1.4 sans-serif;
display:flex;flex-direction:column;align-items:flex-start}
header{order:-1;background:#fff;padding:1em 1.5em;margin-bottom:1em;border-radius:4px;
max-width:100%;box-sizing:border-box;overflow-x:auto}
h1{font-size:1.3em;margin:0 0 .4em}
.banner{font-size:1.15em;font-weight:bold;padding:.5em .8em;margin:0 0 .6em;border-radius:3px;
color:#fff;background:#1e7b34}
.banner.fail{background:#b00000}
.banner.trouble{background:#5b2a86}
.facts{color:#555;font-size:.9em}
table{border-collapse:collapse}
th,td{text-align:left;padding:.2em .8em .2em 0;vertical-align:top}
td code{font-size:.9em;color:#555}
tr.error td:first-child{color:#b00000}
tr.warning td:first-child{color:#8a5300}
section{margin:1.2em 0;content-visibility:auto;contain-intrinsic-size:auto 30em;max-width:100%}
h2{font-size:1em;font-weight:normal;margin:0 0 .3em}
h2 a{color:inherit}
details{margin:1.2em 0}
summary{cursor:pointer;font-weight:bold}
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
@media (max-width:700px){
body{padding:.5em;font-size:14px}
header{padding:.6em .8em}
section{width:100%}
.l{flex-direction:column}
.l>code{width:auto;font-size:min(14px,calc((100vw - 1em - 3ch) / (%WIDTH% * .6)))}
.l>span{margin:0;padding:.1em 1.5ch .3em;background:#fff;box-shadow:inset 4px 0 currentColor;
font-size:.85em}
}
@media print{
body{display:block;background:#fff;padding:0}
section{break-after:page;break-inside:avoid;content-visibility:visible}
.l>code{border:0 solid #999;border-width:0 1px}
}
)";

// Draw sets this as the section's id and WriteRules links to it, so both must take it from here.
std::string RecordAnchor(size_t record) { return "record-" + std::to_string(record); }

// The word serves twice: as the class the style sheet colours by, and as the text of the severity
// column in WriteRules.
std::string_view SeverityClass(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// The worst severity among findings, as a class.
std::string_view WorstClass(const std::vector<const Finding*>& findings) {
  // No findings gives an empty class, which WriteLine then leaves out together with the space
  // before it.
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
  // Position 0 means the document as a whole. Leaving here keeps such a finding from matching a
  // slip line whose own position is 0.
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

// "1,000": a count a person reads at a glance.
std::string Grouped(uint64_t count) {
  std::string digits = std::to_string(count);
  // Commas go in from the right, so the places still to come do not shift: 1234567 becomes
  // "1234,567" at 4, then "1,234,567" at 1, and the loop ends with at = 1.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string Plural(uint64_t count, std::string_view one, std::string_view many) {
  // Only exactly 1 takes the singular; 0 reads "0 errors".
  return Grouped(count) + " " + std::string(count == 1 ? one : many);
}

// The size of the log, as its metadata; empty when it cannot be told.
std::string LogSize(const std::string& path) {
  // With an error code file_size reports a failure instead of throwing, so a log that has no size
  // to tell costs the page only that one fact.
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(std::filesystem::u8path(path), error);
  return error ? "" : Plural(bytes, "byte", "bytes");
}

}  // namespace


HtmlReport::HtmlReport(std::ostream& out, PageOptions options)
    : out_(out), options_(std::move(options)), made_(LocalTimestamp()) {}

// Removes the temporary file whether or not Finish was reached. An empty path means there is none
// to remove. The file is closed first because some systems, Windows among them, refuse to delete a
// file that is open.
HtmlReport::~HtmlReport() {
  if (soundPath_.empty()) return;
  soundFile_.Close();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::u8path(soundPath_), ignored);
}

// Both steps that can fail come before the first write to the page, so when a problem is returned
// nothing has been written to out_.
std::optional<std::string> HtmlReport::Start() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return "no folder for temporary files: " + error.message();
  const std::string stem = (folder / "orvane-host-sound-receipts").u8string();
  if (auto problem = CreatePartialFile(soundFile_, stem, soundPath_)) return problem;
  std::string style(kStyle);
  const std::string_view mark = "%WIDTH%";
  // Fills in each %WIDTH% of the style sheet: the width of a slip line, and the type size for
  // narrow screens. The search resumes at the place just replaced, which is fine because digits
  // cannot form the mark again. With width 48 the first becomes "width:48ch".
  for (size_t at = style.find(mark); at != std::string::npos; at = style.find(mark, at)) {
    style.replace(at, mark.size(), std::to_string(options_.width));
  }
  const std::string title = "receipts of " + MarkupText(options_.logPath);
  out_ << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n"
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"" << kPolicy << "\"/>\n"
       << kPageMark << "\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
       << "<meta name=\"referrer\" content=\"no-referrer\"/>\n"
       << "<title>" << title << "</title>\n<style>" << style << "</style>\n</head>\n<body>\n";
  return std::nullopt;
}

// Tallies by finding, by rule and by document. It keeps only numbers and record numbers, so the
// document itself need not outlive the call.
void HtmlReport::Count(const CheckedDocument& checked, size_t record) {
  bool hasError = false;
  for (const Finding& finding : checked.findings) {
    const Severity severity = RowOf(finding.rule).severity;
    ++(severity == Severity::kError ? errors_ : warnings_);
    hasError = hasError || severity == Severity::kError;
    RuleTally& tally = rules_[finding.rule];
    ++tally.findings;
    // A document counts once for a rule however often it breaks it: two findings of one rule in
    // record 7 give findings 2, receipts 1 and one link. This needs the findings of a record to
    // come in one call, and record numbers above 0, the value lastRecord starts from.
    if (tally.lastRecord == record) continue;
    tally.lastRecord = record;
    ++tally.receipts;
    // Past the limit only the count of receipts grows. With 250 receipts WriteRules links the
    // first 100 and adds "and 150 more".
    if (tally.firstRecords.size() < kLinkedRecords) tally.firstRecords.push_back(record);
  }
  // Each document lands in exactly one of the three counts, a bool adding 0 or 1. One with both an
  // error and a warning is faulty and not warned.
  faulty_ += hasError;
  warned_ += !hasError && !checked.findings.empty();
  sound_ += checked.findings.empty();
}

// A document with findings is drawn at once; a sound one among the first that may be drawn
// waits for the fold below them all.
void HtmlReport::Add(const CheckedDocument& checked, size_t record, std::string_view operation) {
  // Counted before the limit on drawing is looked at, so sound_ also covers the documents left out
  // and WriteSound can tell how many those are.
  Count(checked, record);
  if (!checked.findings.empty()) return Draw(out_, checked, record, operation);
  if (soundDrawn_ == options_.mostSoundDrawn) return;
  ++soundDrawn_;
  Draw(soundOut_, checked, record, operation);
}

// Lays out the slip, sorts the findings to its lines through LineOf, then writes the strip from
// top to end. The same code serves both destinations, as `out` is either the page or the temporary
// file.
void HtmlReport::Draw(std::ostream& out, const CheckedDocument& checked, size_t record,
                      std::string_view operation) {
  const std::vector<SlipLine>& lines = slip_.Lay(checked, options_.width);
  // One list for each slip line, under the same index. The pointers lead into checked.findings,
  // which must stay unchanged until the section is written.
  std::vector<std::vector<const Finding*>> beside(lines.size());
  std::vector<const Finding*> atTop;
  for (const Finding& finding : checked.findings) {
    const size_t line = LineOf(lines, finding);
    (line == kNoLine ? atTop : beside[line]).push_back(&finding);
  }
  const std::string anchor = RecordAnchor(record);
  // The heading links to its own section, so a reader can copy the address of a single receipt.
  out << "<section id=\"" << anchor << "\">\n<h2><a href=\"#" << anchor << "\">"
      << MarkupText(DocumentTitle(checked, record)) << "</a> · "
      << MarkupText(operation.empty() ? "a document on its own" : operation) << "</h2>\n";
  // The strip's top is marked by the worst of its findings, and carries those of no line.
  std::vector<const Finding*> all;
  for (const Finding& finding : checked.findings) all.push_back(&finding);
  WriteLine(out, "l top", WorstClass(all), "", atTop, record);
  for (size_t i = 0; i < lines.size(); ++i) {
    WriteLine(out, "l", WorstClass(beside[i]), lines[i].text, beside[i], record);
  }
  out << "<div class=\"l end\"><code></code></div>\n</section>\n";
}

// The sound documents, folded: they are there to be looked up, not read through.
void HtmlReport::WriteSound() {
  // The flush hands what the stream still holds to the file before its state is asked for. The
  // file must then be closed before it is read back below, or the end of the last slip could be
  // missing.
  soundOut_.flush();
  const bool kept = !soundBuffer_.Failed() && soundFile_.Close();
  if (sound_ == 0) return;
  out_ << "<details>\n<summary>" << Plural(sound_, "sound document", "sound documents");
  // With 2,500 sound documents and a limit of 1,000 the summary reads "2,500 sound documents: the
  // first 1,000 drawn, 1,500 left out".
  if (soundDrawn_ < sound_) {
    out_ << ": the first " << Grouped(soundDrawn_) << " drawn, " << Grouped(sound_ - soundDrawn_)
         << " left out (receipts --html-all draws them all)";
  }
  out_ << "</summary>\n";
  // Opened as binary so that the bytes reach the page as they were kept, with no translation of
  // line ends.
  std::ifstream drawn(std::filesystem::u8path(soundPath_), std::ios::binary);
  if (kept && drawn) out_ << drawn.rdbuf();
  if (!kept || !drawn) out_ << "<p>The sound documents could not be kept for this page.</p>\n";
  out_ << "</details>\n";
}

void HtmlReport::WriteBanner(const DocumentCount& count) {
  const std::string tally = Plural(count.documents, "document", "documents") + ", " +
                            Plural(faulty_, "receipt", "receipts") + " with an error, " +
                            Grouped(warned_) + " with warnings only";
  // Only errors fail the page; with warnings alone the banner still says PASS.
  const bool failed = faulty_ > 0;
  std::string_view verdict = failed ? "FAIL" : "PASS";
  std::string_view classes = failed ? "banner fail" : "banner";
  std::string trouble;
  // An unread log overrides both verdicts, since a pass or fail would speak for documents nobody
  // has seen. If 12 documents were read before the trouble, the banner says LOG READ IN PART and
  // the tally still gives the 12.
  if (unread_) {
    classes = "banner trouble";
    verdict = count.documents + count.withoutDocument == 0 ? "LOG NOT READ" : "LOG READ IN PART";
    trouble = "<p class=\"banner trouble\">" + MarkupText(*unread_) + "</p>\n";
  }
  out_ << "<header>\n<p class=\"" << classes << "\">" << verdict << " · " << tally << "</p>\n"
       << trouble << "<h1>receipts of " << MarkupText(options_.logPath) << "</h1>\n<p>findings: "
       << Plural(errors_, "error", "errors") << ", " << Plural(warnings_, "warning", "warnings")
       << " · records without a document: " << Grouped(count.withoutDocument) << "</p>\n";
  // Measured as the page ends, while made_ was taken when the report was constructed. An empty
  // size drops its label too.
  const std::string size = LogSize(options_.logPath);
  out_ << "<p class=\"facts\">orvane-host " ORVANE_COMPONENT_VERSION " · made " << made_
       << (size.empty() ? "" : " · the log: ") << size << "</p>\n";
}

void HtmlReport::WriteRules() {
  if (rules_.empty()) return;
  out_ << "<table>\n<tr><th>rule</th><th>severity</th><th>findings</th><th>receipts</th></tr>\n";
  // The map keeps the rows in the order of the Rule values, not of first appearance, so pages of
  // different logs list their rules alike.
  for (const auto& [rule, tally] : rules_) {
    const RuleRow& row = RowOf(rule);
    out_ << "<tr class=\"" << SeverityClass(row.severity) << "\"><td>" << MarkupText(row.words)
         << " <code>" << MarkupText(row.name) << "</code></td><td>"
         << SeverityClass(row.severity) << "</td><td>" << tally.findings << "</td><td>";
    // These links always have a target: Add draws every document that has a finding, whatever the
    // limit on sound ones.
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

// The header is written last because its numbers are final only now; "order:-1" in the style sheet
// lifts it above the rest. The coverage is held by pointer, so the object given to ShowCoverage
// must still be alive here.
void HtmlReport::Finish(const DocumentCount& count) {
  WriteSound();
  // Folded when a receipt failed: the page is then for finding the fault.
  if (coverage_ != nullptr) WriteCoverageSection(out_, *coverage_, faulty_ == 0);
  WriteBanner(count);
  WriteRules();
  out_ << "</header>\n</body>\n</html>\n";
}

// logPath_ is copied from the options before they are moved into options_. Members are initialised
// in the order they are declared, so options_ must stay declared after logPath_.
HtmlFile::HtmlFile(std::string path, PageOptions options)
    : file_(std::move(path), {kPageMark, "--html"}), logPath_(options.logPath),
      options_(std::move(options)) {}

// The page writes to the stream of file_, so the file is opened first. page() may be used only
// after this has succeeded, as until then page_ can be empty.
std::optional<std::string> HtmlFile::Open() {
  if (auto problem = file_.Open()) return problem;
  page_.emplace(file_.out(), options_);
  return page_->Start();
}

}  // namespace orvane::host
