// The page's coverage section: each dimension's table of counts, its zeros marked, and the
// values never reached, beside the findings at the top of the page.
#pragma once

#include <ostream>

#include "host/coverage/coverage.h"

namespace orvane::host {

void WriteCoverageSection(std::ostream& out, const Coverage& coverage);

}  // namespace orvane::host
