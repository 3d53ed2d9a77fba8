// Writers of one log under faults, and the census of what they left there: a writer in a
// child process that reports, record by record, whether the component said it stored it (no
// notice) or not (the notice), optionally under a file-size limit that moves with the log.
#pragma once

#include <string>
#include <vector>

namespace orvane::reliability {

// The child side: `--append-under-faults <log> <writer> <records> <report> <mode> <stop>`,
// run from main() with the fault library preloaded (tests/reliability/shim). It appends up
// to `records` records, stopping early once the file `stop` exists, and after each call adds
// "<record> <1 stored | 0 not>" to `report`. Mode "limited": each call runs under a file-size
// limit somewhere between the log's size and its size with the record and a quarter more, so
// that records are cut short at random, SIGXFSZ ignored; "paced": 20 to 80 ms pass before
// each call; "plain": neither.
inline constexpr const char* kAppendUnderFaultsFlag = "--append-under-faults";
int AppendUnderFaultsMain(int argc, char** argv);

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
  std::string Summary() const;
};

// Reads the log and each writer's report (writer i's at reports[i]).
LogCensus TakeCensus(const std::string& log, const std::vector<std::string>& reports);

}  // namespace orvane::reliability
