// The trace as the driver leaves it: with the log on, the six traced operations append
// exactly their records (header, CR LF and, for the three with a document, the document
// of their own parameter and CR LF); every other method leaves the file alone.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "driver_harness.h"
#include "registry/registry.h"
#include "windows1251.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;


struct TracedMethod {
  long method;
  WideString header;
  size_t headerBytes;
  int documentParam;  // -1: header only
};

const std::vector<TracedMethod> kTraced = {
    {kOpenShift, u"---------------Открытие смены-----------------", 46, -1},
    {kCloseShift, u"---------------Закрытие смены-----------------", 46, -1},
    {kPrintCheckDepositExcavation,
     u"---------------Выполненна операция выемки(внесения)-----------------", 68, -1},
    {kCheckFiscalization, u"---------------Фискализация чека-----------------", 49, 2},
    {kPrintTextDocument, u"---------------Печать текста-----------------", 45, 1},
    {kCorrectionCheckFiscalization,
     u"---------------Фискализация чека коррекции-----------------", 59, 1},
};

const TracedMethod* FindTraced(long method) {
  for (const TracedMethod& t : kTraced) {
    if (t.method == method) return &t;
  }
  return nullptr;
}

// The slot that serves each of the methods 0 to 20 except GetError.
Slot ServingSlot(long method) {
  switch (method) {
    case kDisconnect:
    case kGetDescription:
    case kGetMoreActions:
    case kGetParameters:
    case kSetParameters:
    case kGetDriverDescription:
      return Slot::kProc;
    default:
      return Slot::kFunc;
  }
}

// Each parameter holds a document of its own, so a record shows which one was logged.
std::string ParameterDocumentBytes(int param) {
  return "document " + std::to_string(param) + "\r\nsecond line";
}

class TraceRecordTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("orvane-driver-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directories(dir_));
    log_ = dir_ / "trace.log";
    driver.loggingFile = log_.u16string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Calls method on its slot with a distinct document in every parameter.
  void CallWithDocuments(long method) {
    std::vector<WideString> documents;
    for (int p = 0; p < kFrameParams; ++p) {
      documents.push_back(u"document " + WideString(1, char16_t(u'0' + p)) + u"\nsecond line");
    }
    CallFrame frame;
    for (int p = 0; p < kFrameParams; ++p) frame.SetString(p, documents[p].data());
    EXPECT_TRUE(Call(driver, ServingSlot(method), method, frame)) << "method " << method;
  }

  std::string LogBytes() const {
    std::ifstream file(log_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  fs::path dir_;
  fs::path log_;
};

TEST_F(TraceRecordTest, OnlyTheSixTracedOperationsAppendTheirRecords) {
  driver.logging = true;
  std::string expected;
  for (long method = 0; method < kMethodCount; ++method) {
    if (method == kGetError) continue;
    CallWithDocuments(method);
    if (const TracedMethod* traced = FindTraced(method)) {
      const std::string header = Windows1251(traced->header);
      ASSERT_EQ(header.size(), traced->headerBytes);
      expected += header + "\r\n";
      if (traced->documentParam >= 0) {
        expected += ParameterDocumentBytes(traced->documentParam) + "\r\n";
      }
    }
    if (expected.empty()) {
      EXPECT_FALSE(fs::exists(log_)) << "method " << method << " touched the log";
    } else {
      EXPECT_EQ(LogBytes(), expected) << "after method " << method;
    }
  }
}

TEST_F(TraceRecordTest, ADocumentParameterWithoutAStringIsLoggedAsAnEmptyLine) {
  driver.logging = true;
  std::string expected;
  for (const TracedMethod& traced : kTraced) {
    if (traced.documentParam < 0) continue;
    CallFrame frame;  // every parameter holds the pattern, no string
    EXPECT_TRUE(Call(driver, Slot::kFunc, traced.method, frame));
    expected += Windows1251(traced.header) + "\r\n\r\n";
    EXPECT_EQ(LogBytes(), expected);
  }
}

TEST_F(TraceRecordTest, WithLogAndConsoleOffNoFileIsCreated) {
  ASSERT_FALSE(driver.logging);
  ASSERT_FALSE(driver.outputToConsole);
  for (long method = 0; method < kMethodCount; ++method) {
    if (method != kGetError) CallWithDocuments(method);
  }
  EXPECT_FALSE(fs::exists(log_));
  EXPECT_EQ(driver.console.out, nullptr) << "no console was asked for";
}

}  // namespace
}  // namespace orvane::testing
