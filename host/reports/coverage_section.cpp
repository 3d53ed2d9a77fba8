#include "host/reports/coverage_section.h"

#include <vector>

#include "host/coverage/coverage_report.h"
#include "host/reports/markup.h"

namespace orvane::host {
namespace {

// Shown on top below the summary, which the page writes after it; the tables side by side as
// the window's width allows. A printed page leaves it out: it prints the receipts.
constexpr char kCoverageStyle[] = R"(
body>header{order:-2}
.coverage{order:-1;align-self:stretch;background:#fff;padding:1em 1.5em;margin-bottom:1em;
border-radius:4px}
.coverage>summary{margin:0 0 .6em;cursor:pointer}
.coverage h2{display:inline;font-size:1.1em;font-weight:bold}
.coverage .dims{display:grid;grid-template-columns:repeat(auto-fill,minmax(30em,1fr));
gap:0 2.5em;align-items:start;list-style:none;margin:0;padding:0}
.coverage .dim{margin:0 0 1em}
.coverage h3{font-size:.95em;margin:0 0 .2em}
.coverage h3 small{font-weight:normal;color:#666}
.coverage td{padding:0 .8em 0 0}
.coverage td.n{text-align:right;font-variant-numeric:tabular-nums}
.coverage tr.zero td{color:#b00000;font-weight:bold;background:#ffe9e9}
.coverage tr.aside td{color:#777}
.coverage .never{color:#b00000;max-width:110ch;margin:0 0 1em}
@media print{.coverage{display:none}}
)";

std::string_view RowClass(const CoverageValue& value, uint64_t count) {
  if (!value.scenario) return "aside";
  return count == 0 ? "zero" : "";
}

void WriteDimension(std::ostream& out, const Dimension& dimension,
                    const std::vector<uint64_t>& counts) {
  out << "<li class=\"dim\"><h3>" << MarkupText(dimension.name) << " <small>"
      << MarkupText(dimension.counted) << "</small></h3>\n<table>\n";
  for (size_t index = 0; index < dimension.values.size(); ++index) {
    const CoverageValue& value = dimension.values[index];
    if (!value.scenario && counts[index] == 0) continue;  // as the text report leaves it out
    out << "<tr class=\"" << RowClass(value, counts[index]) << "\"><td>"
        << MarkupText(value.spelling) << "</td><td>" << MarkupText(value.label)
        << "</td><td class=\"n\">" << counts[index] << "</td></tr>\n";
  }
  out << "</table></li>\n";
}

size_t Scenarios() {
  size_t scenarios = 0;
  for (const Dimension& dimension : CoverageDimensions()) {
    for (const CoverageValue& value : dimension.values) scenarios += value.scenario;
  }
  return scenarios;
}

}  // namespace

void WriteCoverageSection(std::ostream& out, const Coverage& coverage, bool open) {
  const std::vector<Dimension>& dimensions = CoverageDimensions();
  const size_t never = NeverReached(coverage).size();
  // The page is XML too, so the attribute has its value.
  out << "<details class=\"coverage\" id=\"coverage\"" << (open ? " open=\"open\"" : "")
      << ">\n<style>" << kCoverageStyle
      << "</style>\n<summary><h2>coverage: " << Scenarios() - never << " of " << Scenarios()
      << " scenarios reached in " << coverage.records() << " records</h2></summary>\n";
  // The red rows below are the gaps; the line that names them all is there to copy.
  out << "<details class=\"never\"><summary>never reached: " << never
      << " values, red below</summary><p>" << MarkupText(NeverReachedLine(coverage))
      << "</p></details>\n<ul class=\"dims\">\n";
  for (size_t index = 0; index < dimensions.size(); ++index) {
    WriteDimension(out, dimensions[index], coverage.counts()[index]);
  }
  out << "</ul>\n</details>\n";
}

}  // namespace orvane::host
