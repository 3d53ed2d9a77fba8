// The log file as the platform's user finds it after driving the component through its
// slots: six operations append their records, byte for byte, to whatever the file held;
// with logging off no file appears. And Connect and Disconnect, which any order allows.
#include <gtest/gtest.h>

#include "expected_tables.h"
#include "trace_fixture.h"

namespace orvane::host::testing {
namespace {

namespace fs = std::filesystem;

struct LogFileCase {
  const char* name;
  std::u16string_view fileName;
  std::string_view earlierContent;  // empty: the file does not exist before the calls
  std::string_view lineEndFirst;    // what the first record brings before it
};

const LogFileCase kLogFileCases[] = {
    {"NewFile", u"trace.log", "", ""},
    // Another writer's bytes, under a Cyrillic file name: ending in a line end, the records
    // follow them directly; cut short (a writer killed in the middle), the first record
    // ends that line first, so that its header starts a line of its own.
    {"FileWithEarlierRecords", u"журнал кассы.log", "---earlier record---\r\n\xCA\xCA\xD2\r\n",
     ""},
    {"FileWithATornRecord", u"журнал кассы.log", "---earlier record---\r\n\xCA\xCA\xD2 tail",
     "\r\n"},
};

void PrintTo(const LogFileCase& c, std::ostream* out) { *out << c.name; }

class LogRecordTest : public TraceTest, public ::testing::WithParamInterface<LogFileCase> {};

TEST_P(LogRecordTest, EachMethodAppendsExactlyItsRecord) {
  const fs::path log = folder_ / fs::path(std::u16string(GetParam().fileName));
  std::string expected(GetParam().earlierContent);
  if (!expected.empty()) WriteFileBytes(log, expected);
  std::string_view lineEndFirst = GetParam().lineEndFirst;
  ASSERT_TRUE(driver_.SetFlag(u"Logging", true));
  ASSERT_TRUE(driver_.SetText(u"LoggingFile", log.u16string()));

  for (long method = 0; method < kMethodCount; ++method) {
    SCOPED_TRACE("after method " + std::to_string(method));
    EXPECT_EQ(driver_.Call(method), ServedOnItsSlot(method));
    const std::string record = ExpectedLogRecord(method);
    if (!record.empty()) {
      expected += lineEndFirst;
      lineEndFirst = {};
    }
    expected += record;
    if (expected.empty()) {
      EXPECT_FALSE(fs::exists(log)) << "a method that is not logged created the file";
    } else {
      EXPECT_EQ(FileBytes(log), expected)
          << "(the Windows builds need the system code page 1251: LC_ALL=ru_RU.UTF-8)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Log, LogRecordTest, ::testing::ValuesIn(kLogFileCases),
                         [](const ::testing::TestParamInfo<LogFileCase>& info) {
                           return std::string(info.param.name);
                         });

struct LogOffCase {
  const char* name;
  bool switchedOnBefore;            // Logging set true, then false again
  std::string_view earlierContent;  // empty: the file does not exist before the calls
};

const LogOffCase kLogOffCases[] = {
    {"NeverOn", false, ""},
    {"SwitchedOff", true, ""},
    {"ExistingFileUntouched", false, "kept\r\n"},
};

void PrintTo(const LogOffCase& c, std::ostream* out) { *out << c.name; }

class LogOffTest : public TraceTest, public ::testing::WithParamInterface<LogOffCase> {};

TEST_P(LogOffTest, NoMethodWritesTheNamedFile) {
  const fs::path log = folder_ / "trace.log";
  const std::string earlier(GetParam().earlierContent);
  if (!earlier.empty()) WriteFileBytes(log, earlier);
  ASSERT_TRUE(driver_.SetText(u"LoggingFile", log.u16string()));
  if (GetParam().switchedOnBefore) {
    ASSERT_TRUE(driver_.SetFlag(u"Logging", true));
  }
  ASSERT_TRUE(driver_.SetFlag(u"Logging", false));

  for (long method = 0; method < kMethodCount; ++method) {
    EXPECT_EQ(driver_.Call(method), ServedOnItsSlot(method)) << "method " << method;
  }
  if (earlier.empty()) {
    EXPECT_FALSE(fs::exists(log));
  } else {
    EXPECT_EQ(FileBytes(log), earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(Log, LogOffTest, ::testing::ValuesIn(kLogOffCases),
                         [](const ::testing::TestParamInfo<LogOffCase>& info) {
                           return std::string(info.param.name);
                         });

constexpr long kConnect = 0;
constexpr long kDisconnect = 1;

using ConnectionTest = ComponentTest;

TEST_F(ConnectionTest, DisconnectAndRepeatedConnectAllSucceed) {
  std::u16string untouched = u"parameter";
  Variant param = StringVariant(untouched);
  EXPECT_TRUE(component().CallAsProc(kDisconnect, &param, 1)) << "Disconnect before any Connect";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("Connect " + std::to_string(round));
    Variant result = Int16Variant(-1);
    ASSERT_TRUE(component().CallAsFunc(kConnect, &result, &param, 1));
    EXPECT_EQ(result.vt, kBool);
    EXPECT_TRUE(result.value.bVal);
    EXPECT_EQ(param.vt, kWideString);
    EXPECT_EQ(param.value.str.pwstrVal, untouched.data()) << "parameter 0 is not written";
  }
  EXPECT_TRUE(component().CallAsProc(kDisconnect, &param, 1));
  EXPECT_TRUE(component().CallAsProc(kDisconnect, &param, 1)) << "Disconnect again";
}

}  // namespace
}  // namespace orvane::host::testing
