// The page's coverage section: each dimension's table of counts, its zeros marked, and the
// values never reached, below the summary of the findings at the top of the page. Written
// before the summary, which it leaves at the end of the file.
#pragma once

#include <ostream>

#include "host/coverage/coverage.h"

namespace orvane::host {

// `open`: shown unfolded (a click folds it either way).
void WriteCoverageSection(std::ostream& out, const Coverage& coverage, bool open);

}  // namespace orvane::host
