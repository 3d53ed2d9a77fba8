// A case's loop counted in instructions rather than timed: the same loop body the timed
// benchmark runs, under Callgrind, between a zeroing of its counters and a dump of them.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::bench {

// Stands in for benchmark::State in a case's loop (for (auto _ : loop), PauseTiming...):
// the counters are zeroed as the loop starts and dumped, under the name "case|iterations",
// as it ends; nothing is counted while the timing is paused. A loop that is not counted
// only runs (a first run, to leave out what the process does once: resolving symbols,
// setting up the heap). Outside Callgrind the requests do nothing and the loop simply runs.
class CountedLoop {
 public:
  CountedLoop(const std::string& name, int64_t iterations, bool counted);

  class Iterator {
   public:
    struct [[gnu::unused]] Value {};  // the loop variable, which no case reads
    Iterator(CountedLoop* loop, int64_t left) : loop_(loop), left_(left) {}
    Value operator*() const { return {}; }
    Iterator& operator++() {
      --left_;
      return *this;
    }
    // The range-for's test before each iteration: the last one ends the loop's count.
    bool operator!=(const Iterator&) {
      if (left_ > 0) return true;
      loop_->Finish();
      return false;
    }

   private:
    CountedLoop* loop_;
    int64_t left_;
  };

  Iterator begin();
  Iterator end() { return {this, 0}; }

  void PauseTiming();
  void ResumeTiming();
  void SkipWithError(const char* message);
  void SetBytesProcessed(int64_t) {}
  int64_t iterations() const { return iterations_; }

  const std::string& error() const { return error_; }

 private:
  void Finish();

  std::string dumpName_;
  int64_t iterations_;
  bool counted_;
  std::string error_;
};

}  // namespace orvane::bench
