// A long run: every driver method called a million times on one object, untraced, the host
// freeing each block it is given. The process's memory must stay where it was after a
// warm-up: a block kept, or a copy never released, in any call would show as growth.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "expected_tables.h"
#include "platform.h"

namespace orvane::host::testing {
namespace {

constexpr long kConnect = 0;
constexpr long kSetParameters = 6;
#if defined(_WIN32)
// Each host block is two pages of their own there (the guard page behind it), a few system
// calls apiece: a tenth of the calls keeps the run near half a minute under Wine.
constexpr long kDefaultCalls = 100000;
#else
constexpr long kDefaultCalls = 1000000;
#endif
constexpr long kWarmUpCalls = 20000;
// Far below what a kept block of even 16 bytes per call of one method would add.
constexpr size_t kAllowedGrowth = 4u << 20;

// ORVANE_LONG_RUN_CALLS sets another count: fewer under Valgrind, the full million on Windows.
long CallsPerMethod() {
  const char* calls = std::getenv("ORVANE_LONG_RUN_CALLS");
  return calls != nullptr ? std::atol(calls) : kDefaultCalls;
}

class LongRunTest : public ComponentTest {
 protected:
  // Calls each method `calls` times through the slot that serves it, or through the function
  // slot for GetError, which neither serves. Connect is left out: each of its calls raises a
  // desktop notice, and it hands over no block.
  void CallEveryMethod(long calls) {
    for (long method = 0; method < kMethodCount; ++method) {
      if (method == kConnect) continue;
      const long count = kMethods[method].params;
      ParameterArray params(count, memory());
      Variant result{};
      const bool asProcedure = kMethods[method].slots == kProc;
      for (long call = 0; call < calls; ++call) {
        // The conditional methods answer into a string parameter; SetParameters stores one.
        if (count > 0) params[0] = StringVariant(method == kSetParameters ? property_ : input_);
        if (count > 1) params[1] = StringVariant(input_);
        if (asProcedure) {
          component().CallAsProc(method, params.data(), count);
        } else {
          component().CallAsFunc(method, &result, params.data(), count);
        }
        memory().ReleaseVariant(result);
        for (long i = 0; i < count; ++i) memory().ReleaseVariant(params[i]);
      }
    }
  }

  std::u16string input_ = u"host's text";
  std::u16string property_ = u"EquipmentType";
};

TEST_F(LongRunTest, EveryMethodCalledOverAndOverKeepsMemoryFlat) {
  CallEveryMethod(kWarmUpCalls);
  const size_t settled = reliability::ResidentBytes();
  const size_t settledPeak = reliability::PeakResidentBytes();
  const long calls = CallsPerMethod();
  const auto started = std::chrono::steady_clock::now();
  CallEveryMethod(calls);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const size_t after = reliability::ResidentBytes();
  const size_t peak = reliability::PeakResidentBytes();
  std::printf("%ld calls of each of %ld methods in %.1f s: resident %zu KiB after warm-up, "
              "%zu KiB after; peak %zu KiB after warm-up, %zu KiB after\n",
              calls, kMethodCount - 1, seconds, settled >> 10, after >> 10, settledPeak >> 10,
              peak >> 10);
  RecordProperty("resident_after_warm_up_kib", std::to_string(settled >> 10));
  RecordProperty("resident_after_kib", std::to_string(after >> 10));
  RecordProperty("peak_after_warm_up_kib", std::to_string(settledPeak >> 10));
  RecordProperty("peak_after_kib", std::to_string(peak >> 10));
  EXPECT_LE(after, settled + kAllowedGrowth) << "resident memory grew";
  EXPECT_LE(peak, settledPeak + kAllowedGrowth) << "the peak rose during the run";
  EXPECT_EQ(memory().LiveBlocks(), 0u);
}

// On Windows each SetLocale makes a locale of the component's own, some 3.5 KiB under Wine,
// and must free the one it replaces: a kept one would add 7 MiB over these calls.
constexpr long kLocaleCalls = 2000;

TEST_F(LongRunTest, SetLocaleOverAndOverKeepsMemoryFlat) {
  const std::u16string names[] = {u"Russian_Russia.1251", u"English_United States.1252"};
  const auto setLocales = [&](long calls) {
    for (long call = 0; call < calls; ++call) component().SetLocale(names[call % 2].c_str());
  };
  setLocales(kLocaleCalls / 10);
  const size_t settled = reliability::ResidentBytes();
  setLocales(kLocaleCalls);
  EXPECT_LE(reliability::ResidentBytes(), settled + kAllowedGrowth) << "resident memory grew";
}

}  // namespace
}  // namespace orvane::host::testing
