// `check --junit --require`: a test suite of its own with one test case for each scenario
// the run must reach, failing when no document reached it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/coverage/coverage_report.h"

namespace orvane::host {

struct RequirementSuite {
  std::string xml;  // the testsuite element, indented as the report's own
  uint64_t tests = 0;
  uint64_t failures = 0;
};

RequirementSuite RequirementCases(const Coverage& coverage,
                                  const std::vector<Requirement>& requirements);

}  // namespace orvane::host
