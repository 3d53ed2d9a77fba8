#include "bench/counted_loop.h"

#include <valgrind/callgrind.h>

namespace orvane::bench {

CountedLoop::CountedLoop(const std::string& name, int64_t iterations, bool counted)
    : dumpName_(name + "|" + std::to_string(iterations)),
      iterations_(iterations),
      counted_(counted) {}

CountedLoop::Iterator CountedLoop::begin() {
  if (!error_.empty()) return end();
  if (counted_) CALLGRIND_ZERO_STATS;
  return {this, iterations_};
}

void CountedLoop::Finish() {
  if (counted_) CALLGRIND_DUMP_STATS_AT(dumpName_.c_str());
}

// Callgrind's collection is on from the start of the run; these turn it off and on again.
void CountedLoop::PauseTiming() {
  if (counted_) CALLGRIND_TOGGLE_COLLECT;
}
void CountedLoop::ResumeTiming() {
  if (counted_) CALLGRIND_TOGGLE_COLLECT;
}

void CountedLoop::SkipWithError(const char* message) { error_ = message; }

}  // namespace orvane::bench
