// The log under the host's file-size limit (ulimit -f): a record past it is lost, with the
// notice, and nothing else is. SIGXFSZ ended the host there (status 153), leaving the torn
// record to swallow the next record's header.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "child_process_posix.h"
#include "expected_tables.h"
#include "trace_fixture.h"

namespace orvane::host::testing {
namespace {

using namespace std::chrono_literals;

constexpr long kOpenShift = 15;
constexpr long kCloseShift = 16;
constexpr long kPrintTextDocument = 19;
constexpr int kDocumentParameter = 1;
// ulimit -f 1024: the limit in bytes.
constexpr rlim_t kFileSizeLimit = 1024 * 1024;

// The child's exit code: 0 done, 1 a call failed, 2 the limit could not be set; 153 is
// SIGXFSZ's end.
TEST_F(TraceTest, ADocumentPastTheFileSizeLimitCostsOnlyItsOwnRecord) {
  const std::filesystem::path log = folder_ / "limited.log";
  ASSERT_TRUE(driver_.SetFlag(u"Logging", true));
  ASSERT_TRUE(driver_.SetText(u"LoggingFile", log.u16string()));
  std::u16string large(1 << 20, u'\u0416');  // 1 MiB of Windows-1251
  const std::optional<int> outcome = orvane::testing::RunInChild(
      [&] {
        // The notice has no bus to reach: the test is about the log.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
        if (!driver_.Call(kOpenShift)) return 1;
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        limit.rlim_cur = kFileSizeLimit;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        const long count = kMethods[kPrintTextDocument].params;
        ParameterArray params(count, memory());
        params[kDocumentParameter] = StringVariant(large);
        Variant result = EmptyVariant();
        if (!component().CallAsFunc(kPrintTextDocument, &result, params.data(), count)) return 1;
        memory().ReleaseVariant(result);
        return driver_.Call(kCloseShift) && driver_.Call(kPrintTextDocument) ? 0 : 1;
      },
      20s);
  ASSERT_TRUE(outcome.has_value()) << "the calls did not end";
  EXPECT_EQ(*outcome, 0) << "1: a call failed, 2: no limit, 153: SIGXFSZ ended the host";
  const std::string expected =
      ExpectedLogRecord(kOpenShift) + ExpectedLogRecord(kCloseShift) +
                               ExpectedLogRecord(kPrintTextDocument);
  EXPECT_TRUE(FileBytes(log) == expected) << FileBytes(log).size() << " bytes";
}

}  // namespace
}  // namespace orvane::host::testing
