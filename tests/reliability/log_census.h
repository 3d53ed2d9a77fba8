// The census of a log that writers of tagged records (log_writers.h) left, against what
// they reported: each record found whole or not, lost, swallowed by another.
#pragma once

#include <string>
#include <vector>

namespace orvane::reliability {

// What the log holds against what the writers reported.
struct LogCensus {
  int written = 0;          // calls made
  int reportedStored = 0;   // of those, reported stored
  int foundWhole = 0;       // reported stored, and found whole, once, as a record of its own
  int lost = 0;             // reported stored, and nowhere in the log
  int swallowed = 0;        // reported stored, its bytes there but not as a whole record of its own
  // Reported stored and whole, but a killed writer's record cut within its header follows it
  // (ended by the next writer's line end): the log's readers take that piece as a line of it.
  int beforeATornHeader = 0;
  int duplicated = 0;       // found whole more than once
  int outOfOrder = 0;       // found after a later record of its writer
  int failedButFound = 0;   // reported not stored, yet found whole
  int torn = 0;             // records that are not whole (a killed writer's last)
  int wholeInLog = 0;       // records found whole, reported or not
  std::string Summary() const;
};

// Reads the log and each writer's report (writer i's at reports[i]; "<record> <1 stored | 0
// not>" a line). With no reports, only what the log holds is counted.
LogCensus TakeCensus(const std::string& log, const std::vector<std::string>& reports);

}  // namespace orvane::reliability
