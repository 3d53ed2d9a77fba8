// Following a log from the command line: look after look until Ctrl+C.
#pragma once

#include <ostream>

#include "host/logs/log_follow.h"

namespace orvane::host {

// Looks at the followed log until Ctrl+C, which ends it with exit code 0; a file that cannot
// be read or output that cannot be written ends it with its error.
int FollowUntilInterrupted(LogFollower& follower, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
