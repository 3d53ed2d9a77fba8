// A writer of one log under faults, in a child process: it reports, record by record,
// whether the component said it stored it (no notice) or not (the notice), optionally under a
// file-size limit that moves with the log.
#pragma once

#include "log_census.h"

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

}  // namespace orvane::reliability
