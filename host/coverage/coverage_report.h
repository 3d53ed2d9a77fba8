// The coverage of a log as people and scripts read it: a table for each dimension with a
// count for each value, the line of the values never reached, the requirements a run must
// meet (NAME=VALUE, as --require takes them) and the same counts as one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/coverage/coverage.h"

namespace orvane::host {

// A scenario a run must reach: a value of a dimension, or any of its values.
struct Requirement {
  size_t dimension = 0;
  std::optional<size_t> value;  // none: any scenario value of the dimension
};

// NAME=VALUE: NAME a dimension as the tables name it, VALUE a value as the document writes it
// or as the table prints it, or `any`. Null with `why` set (the known names or values listed)
// when it names none.
std::optional<Requirement> ParseRequirement(std::string_view text, std::string& why);

// How many reached it.
uint64_t RequiredCount(const Coverage& coverage, const Requirement& requirement);
// "OperationType=2 ВОЗВРАТ ПРИХОДА", or "OperationType=any".
std::string RequirementName(const Requirement& requirement);
// What a requirement not met says: "required OperationType=2 ВОЗВРАТ ПРИХОДА: no receipt ..."
std::string UnmetLine(const Requirement& requirement);

// The values of scenarios no document reached, as (dimension, value) pairs.
std::vector<std::pair<size_t, size_t>> NeverReached(const Coverage& coverage);

// "never reached: OperationType 2 ВОЗВРАТ ПРИХОДА, 4 ВОЗВРАТ РАСХОДА; VATRate ...", or none.
std::string NeverReachedLine(const Coverage& coverage);

// The tables, the values never reached, and a line for each requirement not met.
void PrintCoverage(const Coverage& coverage, std::string_view logName,
                   const std::vector<Requirement>& requirements, std::ostream& out);

// The same as one JSON object of a fixed shape: the file's name, the records, each dimension
// with every value and its count, the values never reached and the requirements.
std::string CoverageJson(const Coverage& coverage, std::string_view logName,
                         const std::vector<Requirement>& requirements);

}  // namespace orvane::host
