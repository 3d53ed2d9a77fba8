/*
 * Turns each requirement into a JUnit test case, in the order given, and counts cases and failures
 * on the way. The coverage supplies the count that decides between the two outcomes, and an empty
 * list still gives a suite, with tests="0".
 */
#include "host/reports/requirement_cases.h"

#include "host/reports/markup.h"

namespace orvane::host {

RequirementSuite RequirementCases(const Coverage& coverage,
                                  const std::vector<Requirement>& requirements) {
  RequirementSuite suite;
  std::string cases;
  for (const Requirement& requirement : requirements) {
    ++suite.tests;
    const uint64_t count = RequiredCount(coverage, requirement);
    // The name stands inside a quoted attribute, so its quotes, ampersands and angle brackets must
    // be escaped.
    cases += "    <testcase name=\"" + MarkupText(RequirementName(requirement)) +
             "\" classname=\"coverage\" time=\"0\"";
    if (count > 0) {
      cases += "><system-out>reached: " + std::to_string(count) + "</system-out></testcase>\n";
      continue;
    }
    ++suite.failures;
    // Escaped once for both uses below, as an attribute value and as element text.
    const std::string line = MarkupText(UnmetLine(requirement));
    cases += ">\n      <failure message=\"" + line + "\" type=\"required-scenario\">" + line +
             "</failure>\n    </testcase>\n";
  }
  // The opening tag carries the totals, so it is built after the loop: three requirements with one
  // unreached give tests="3" failures="1".
  suite.xml = "  <testsuite name=\"coverage requirements\" tests=\"" +
              std::to_string(suite.tests) + "\" failures=\"" + std::to_string(suite.failures) +
              "\" errors=\"0\" skipped=\"0\" time=\"0\">\n" + cases + "  </testsuite>\n";
  return suite;
}

}  // namespace orvane::host
