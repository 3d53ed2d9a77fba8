/*
 * Presents the counts of a Coverage as a text table or as one JSON object, and handles the
 * NAME=VALUE requirements set on them. ParseRequirement turns the text into indexes into
 * CoverageDimensions(), RequiredCount reads the counters through those indexes, and both outputs
 * call a requirement met when that count is above zero. NeverReached gathers the scenario rows
 * still at zero for both outputs. Nothing here changes the counts, so a report can be made at any
 * point of the counting.
 */
#include "host/coverage/coverage_report.h"

#include <algorithm>

#include "host/receipts/receipt_json.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// Stands for a whole dimension in a requirement; it is matched without regard to case and shown in
// the list of known values.
constexpr std::string_view kAny = "any";
// A minimum width: RightAligned lets a count of more digits push the line wider instead of cutting
// it.
constexpr size_t kCountColumns = 8;

// Only the letters A to Z are folded, by setting bit 0x20 ('V' 0x56 becomes 'v' 0x76). Other
// bytes, such as those of Cyrillic letters in UTF-8, must match exactly.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
           return lower(x) == lower(y);
         });
}

// "1 ПРИХОД", or the spelling alone where the label says no more.
std::string ValueName(const CoverageValue& value) {
  if (value.label.empty() || value.label == value.spelling) return value.spelling;
  return value.spelling + " " + value.label;
}

// Listed in an error, so that a mistyped name can be corrected from the message alone.
std::string KnownDimensions() {
  std::string names;
  for (const Dimension& dimension : CoverageDimensions()) {
    names += (names.empty() ? "" : ", ") + std::string(dimension.name);
  }
  return names;
}

// Each value brings its own trailing comma, which the closing "any" makes right.
std::string KnownValues(const Dimension& dimension) {
  std::string values;
  for (const CoverageValue& value : dimension.values) values += ValueName(value) + ", ";
  return values + std::string(kAny);
}

std::string Padded(std::string_view text, size_t columns) {
  // Columns are counted in code points, not bytes: "ПРИХОД" is 12 bytes in UTF-8 but takes 6
  // columns. Text that is already wide enough is returned whole, and the check keeps the unsigned
  // subtraction from wrapping round.
  const size_t have = CodePointCount(text);
  return std::string(text) + std::string(columns > have ? columns - have : 0, ' ');
}

std::string RightAligned(uint64_t count, size_t columns) {
  // 42 in 8 columns becomes six spaces and the two digits.
  const std::string digits = std::to_string(count);
  return std::string(columns > digits.size() ? columns - digits.size() : 0, ' ') + digits;
}

// A row is shown when it is a scenario or something reached it.
bool Shown(const CoverageValue& value, uint64_t count) { return value.scenario || count > 0; }

// Goes over the rows twice: first for the widths, then to print. Both passes skip the same rows,
// so a hidden "missing" or "other" row does not widen the columns.
void PrintDimension(const Dimension& dimension, const std::vector<uint64_t>& counts,
                    std::ostream& out) {
  size_t spellingColumns = 0;
  size_t labelColumns = 0;
  for (size_t index = 0; index < dimension.values.size(); ++index) {
    const CoverageValue& value = dimension.values[index];
    if (!Shown(value, counts[index])) continue;
    spellingColumns = std::max(spellingColumns, CodePointCount(value.spelling));
    labelColumns = std::max(labelColumns, CodePointCount(value.label));
  }
  out << dimension.name << " (" << dimension.counted << ")\n";
  for (size_t index = 0; index < dimension.values.size(); ++index) {
    const CoverageValue& value = dimension.values[index];
    if (!Shown(value, counts[index])) continue;
    out << "  " << Padded(value.spelling, spellingColumns) << "  "
        << Padded(value.label, labelColumns) << RightAligned(counts[index], kCountColumns)
        << "\n";
  }
}

}  // namespace

// On failure the result is empty and `why` holds the message; on success `why` is left untouched.
// For example, "document=RECEIPT" gives dimension 0 and value 0.
std::optional<Requirement> ParseRequirement(std::string_view text, std::string& why) {
  // The first equals sign divides the text, so a value may itself contain one.
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    why = "--require takes NAME=VALUE, not " + std::string(text);
    return std::nullopt;
  }
  const std::string_view name = text.substr(0, equals);
  const std::string_view written = text.substr(equals + 1);
  const std::vector<Dimension>& dimensions = CoverageDimensions();
  const auto dimension =
      std::find_if(dimensions.begin(), dimensions.end(),
                   [&](const Dimension& d) { return EqualIgnoringAsciiCase(d.name, name); });
  if (dimension == dimensions.end()) {
    why = "--require: no dimension " + std::string(name) + "; the known ones: " +
          KnownDimensions();
    return std::nullopt;
  }
  // Positions are kept rather than names, and an empty value means any.
  Requirement requirement{static_cast<size_t>(dimension - dimensions.begin()), std::nullopt};
  // Tested before the rows, so the word always means the whole dimension.
  if (EqualIgnoringAsciiCase(written, kAny)) return requirement;
  const std::vector<CoverageValue>& values = dimension->values;
  // A value may be given by its spelling in any ASCII case, or by its label or the joined name
  // exactly as printed. The first row that fits wins. Rows that are no scenario, such as
  // "missing", can be required too.
  const auto value = std::find_if(values.begin(), values.end(), [&](const CoverageValue& v) {
    return EqualIgnoringAsciiCase(v.spelling, written) || v.label == written ||
           ValueName(v) == written;
  });
  if (value == values.end()) {
    why = "--require: " + std::string(dimension->name) + " has no value " +
          std::string(written) + "; the known ones: " + KnownValues(*dimension);
    return std::nullopt;
  }
  requirement.value = static_cast<size_t>(value - values.begin());
  return requirement;
}

// A named value returns its own count, even for a row that is no scenario. For "any" such rows are
// left out: counts of 2 and 0 with 3 under "missing" give 2, so attributes that are absent cannot
// meet the requirement.
uint64_t RequiredCount(const Coverage& coverage, const Requirement& requirement) {
  const std::vector<uint64_t>& counts = coverage.counts()[requirement.dimension];
  if (requirement.value) return counts[*requirement.value];
  const std::vector<CoverageValue>& values = CoverageDimensions()[requirement.dimension].values;
  uint64_t sum = 0;
  for (size_t index = 0; index < values.size(); ++index) {
    if (values[index].scenario) sum += counts[index];
  }
  return sum;
}

// Written in the NAME=VALUE form that ParseRequirement accepts, with the label added where it says
// more than the spelling.
std::string RequirementName(const Requirement& requirement) {
  const Dimension& dimension = CoverageDimensions()[requirement.dimension];
  return std::string(dimension.name) + "=" +
         (requirement.value ? ValueName(dimension.values[*requirement.value])
                            : std::string(kAny));
}

// The zero is fixed text, so this is only for a requirement whose RequiredCount is 0;
// PrintCoverage checks that first.
std::string UnmetLine(const Requirement& requirement) {
  const Dimension& dimension = CoverageDimensions()[requirement.dimension];
  return "required " + RequirementName(requirement) + ": not reached (0 " +
         std::string(dimension.counted) + ")";
}

// Pairs of dimension and value indexes, ordered by dimension and then by row. NeverReachedLine
// needs that order to gather the values of a dimension under one name.
std::vector<std::pair<size_t, size_t>> NeverReached(const Coverage& coverage) {
  std::vector<std::pair<size_t, size_t>> never;
  const std::vector<Dimension>& dimensions = CoverageDimensions();
  for (size_t dimension = 0; dimension < dimensions.size(); ++dimension) {
    const std::vector<CoverageValue>& values = dimensions[dimension].values;
    for (size_t value = 0; value < values.size(); ++value) {
      if (values[value].scenario && coverage.counts()[dimension][value] == 0) {
        never.emplace_back(dimension, value);
      }
    }
  }
  return never;
}

std::string NeverReachedLine(const Coverage& coverage) {
  const std::vector<Dimension>& dimensions = CoverageDimensions();
  std::string line;
  // One past the last index, so it equals no dimension and the first pair always opens a group.
  size_t lastDimension = dimensions.size();
  for (const auto& [dimension, value] : NeverReached(coverage)) {
    // A new dimension begins with a semicolon and its name, further values of the same one with a
    // comma: "never reached: Document correction, text; Receipt change".
    if (dimension != lastDimension) {
      line += (line.empty() ? "" : "; ") + std::string(dimensions[dimension].name) + " ";
      lastDimension = dimension;
    } else {
      line += ", ";
    }
    const CoverageValue& row = dimensions[dimension].values[value];
    // Codes such as "1" need their label to be understood, while feature words are clear without
    // it and keep the line short.
    line += dimensions[dimension].features ? row.spelling : ValueName(row);
  }
  return line.empty() ? "never reached: none" : "never reached: " + line;
}

// Requirements that are met leave no trace in the text; only the unmet ones get a line at the end.
void PrintCoverage(const Coverage& coverage, std::string_view logName,
                   const std::vector<Requirement>& requirements, std::ostream& out) {
  out << "coverage of " << logName << ": " << coverage.records() << " records\n";
  std::string_view section;
  const std::vector<Dimension>& dimensions = CoverageDimensions();
  for (size_t index = 0; index < dimensions.size(); ++index) {
    const Dimension& dimension = dimensions[index];
    // Compared with the previous dimension only, so a section whose dimensions were not adjacent
    // would get its heading twice.
    if (dimension.section != section) {
      section = dimension.section;
      out << "\n== " << section << " ==\n";
    }
    PrintDimension(dimension, coverage.counts()[index], out);
  }
  out << "\n" << NeverReachedLine(coverage) << "\n";
  for (const Requirement& requirement : requirements) {
    if (RequiredCount(coverage, requirement) == 0) out << UnmetLine(requirement) << "\n";
  }
}

// Unlike the table, the JSON keeps rows that are no scenario even at zero, marked by
// "scenario":false, so the set of rows does not depend on the log.
std::string CoverageJson(const Coverage& coverage, std::string_view logName,
                         const std::vector<Requirement>& requirements) {
  const std::vector<Dimension>& dimensions = CoverageDimensions();
  std::string json = "{\"file\":" + JsonString(logName) +
                     ",\"records\":" + std::to_string(coverage.records()) + ",\"dimensions\":[";
  for (size_t index = 0; index < dimensions.size(); ++index) {
    const Dimension& dimension = dimensions[index];
    // The separator goes before each element but the first, which leaves no trailing comma.
    // Wrapping it in std::string makes the plus signs join strings rather than add to a pointer.
    json += std::string(index == 0 ? "" : ",") + "{\"name\":" + JsonString(dimension.name) +
            ",\"section\":" + JsonString(dimension.section) +
            ",\"counted\":" + JsonString(dimension.counted) + ",\"values\":[";
    for (size_t value = 0; value < dimension.values.size(); ++value) {
      const CoverageValue& row = dimension.values[value];
      json += std::string(value == 0 ? "" : ",") + "{\"value\":" + JsonString(row.spelling) +
              ",\"label\":" + JsonString(row.label) +
              ",\"scenario\":" + (row.scenario ? "true" : "false") +
              ",\"count\":" + std::to_string(coverage.counts()[index][value]) + "}";
    }
    json += "]}";
  }
  json += "],\"neverReached\":[";
  bool first = true;
  for (const auto& [dimension, value] : NeverReached(coverage)) {
    // The spelling alone identifies the row here; its label can be found under "dimensions".
    json += std::string(first ? "" : ",") +
            "{\"dimension\":" + JsonString(dimensions[dimension].name) +
            ",\"value\":" + JsonString(dimensions[dimension].values[value].spelling) + "}";
    first = false;
  }
  json += "],\"requirements\":[";
  for (size_t index = 0; index < requirements.size(); ++index) {
    const Requirement& requirement = requirements[index];
    const uint64_t count = RequiredCount(coverage, requirement);
    // The row's own spelling is given, whichever form the requirement was written in, so
    // "document=RECEIPT" comes out as "receipt".
    const std::string value = requirement.value
        ? CoverageDimensions()[requirement.dimension].values[*requirement.value].spelling
        : std::string(kAny);
    json += std::string(index == 0 ? "" : ",") +
            "{\"dimension\":" + JsonString(dimensions[requirement.dimension].name) +
            ",\"value\":" + JsonString(value) + ",\"count\":" + std::to_string(count) +
            ",\"met\":" + (count > 0 ? "true" : "false") + "}";
  }
  return json + "]}";
}

}  // namespace orvane::host
