// The notices a desktop user sees, read from a private session bus: one for each Connect,
// and one for each traced operation whose log file cannot be opened; none otherwise. The bus
// is reached by its address, over TCP as well, or without one in the user's runtime folder.
// A bus that never answers, or that answers without end, holds up neither.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>

#include "child_process_posix.h"
#include "silent_bus_posix.h"
#include "trace_fixture.h"
#include "trace_notice_bus_posix.h"

namespace orvane::host::testing {
namespace {

namespace fs = std::filesystem;

using Notice = std::pair<std::string, std::string>;  // title, text

const Notice kConnected{"Эмулятор ККТ", "Драйвер подключен."};
const Notice kLogAccessFailed{"Эмулятор ККТ", "Ошибка доступа к лог файлу."};

constexpr long kConnect = 0;
constexpr long kDisconnect = 1;
constexpr long kOpenShift = 15;
constexpr long kFirstFiscal = 11;
constexpr long kLastFiscal = 20;
constexpr int kTracedOperations = 6;  // 15 to 20

using namespace std::chrono_literals;

// Calls Connect in a child, after change has set up the child's environment. The child's
// exit code: 0 when Connect answered true within the second, 1 when it answered false, 2
// when it took longer; nullopt when it never returned.
std::optional<int> ConnectInChild(TraceDriver& driver, const std::function<void()>& change) {
  return orvane::testing::RunInChild(
      [&] {
        change();
        const auto start = std::chrono::steady_clock::now();
        if (!driver.Call(kConnect)) return 1;
        return std::chrono::steady_clock::now() - start < 1s ? 0 : 2;
      },
      20s);
}

class NoticeTest : public TraceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.failure().empty()) << bus_.failure();
    TraceTest::SetUp();
  }

  // Notify(app_name, replaces_id, app_icon, summary, body, ...): the strings are app_name,
  // app_icon, summary and body.
  std::vector<Notice> TakeNotices() {
    std::vector<Notice> notices;
    for (const std::vector<std::string>& strings : bus_.TakeNotifyCalls()) {
      EXPECT_EQ(strings.size(), 4u) << "string arguments of a Notify call";
      if (strings.size() == 4) notices.emplace_back(strings[2], strings[3]);
    }
    EXPECT_TRUE(bus_.failure().empty()) << bus_.failure();
    return notices;
  }

  NoticeBus bus_;
};

TEST_F(NoticeTest, EveryConnectAndNoDisconnectNotifies) {
  EXPECT_TRUE(driver_.Call(kDisconnect));
  EXPECT_EQ(TakeNotices(), std::vector<Notice>{}) << "Disconnect before Connect";
  EXPECT_TRUE(driver_.Call(kConnect));
  EXPECT_TRUE(driver_.Call(kConnect));
  EXPECT_EQ(TakeNotices(), std::vector<Notice>({kConnected, kConnected}));
  EXPECT_TRUE(driver_.Call(kDisconnect));
  EXPECT_EQ(TakeNotices(), std::vector<Notice>{}) << "Disconnect after Connect";
}

enum class LogPath { kWritable, kEmpty, kInMissingFolder };

struct FiscalNoticeCase {
  const char* name;
  bool logging;
  LogPath path;
  bool logFails;  // each traced operation then shows the log-access notice
};

void PrintTo(const FiscalNoticeCase& c, std::ostream* out) { *out << c.name; }

const FiscalNoticeCase kFiscalNoticeCases[] = {
    {"LogAndConsoleOff", false, LogPath::kWritable, false},
    {"LogWritten", true, LogPath::kWritable, false},
    {"EmptyLogPath", true, LogPath::kEmpty, true},
    {"LogInMissingFolder", true, LogPath::kInMissingFolder, true},
};

class FiscalNoticeTest : public NoticeTest,
                         public ::testing::WithParamInterface<FiscalNoticeCase> {
 protected:
  fs::path LogPathOf(LogPath path) const {
    switch (path) {
      case LogPath::kWritable:
        return folder_ / "trace.log";
      case LogPath::kEmpty:
        return {};
      case LogPath::kInMissingFolder:
        return folder_ / "missing" / "trace.log";
    }
    return {};
  }
};

TEST_P(FiscalNoticeTest, OnlyAFailedLogOpenNotifies) {
  const FiscalNoticeCase& c = GetParam();
  ASSERT_TRUE(driver_.SetFlag(u"Logging", c.logging));
  ASSERT_TRUE(driver_.SetFlag(u"OutputToConsole", false));
  ASSERT_TRUE(driver_.SetText(u"LoggingFile", LogPathOf(c.path).u16string()));
  for (long method = kFirstFiscal; method <= kLastFiscal; ++method) {
    EXPECT_TRUE(driver_.Call(method)) << "method " << method << ", whatever the log does";
  }
  const std::vector<Notice> expected(c.logFails ? kTracedOperations : 0, kLogAccessFailed);
  EXPECT_EQ(TakeNotices(), expected);
  if (!c.logging) {
    EXPECT_FALSE(fs::exists(LogPathOf(c.path))) << "the log is off";
  }
}

INSTANTIATE_TEST_SUITE_P(Notice, FiscalNoticeTest, ::testing::ValuesIn(kFiscalNoticeCases),
                         [](const ::testing::TestParamInfo<FiscalNoticeCase>& info) {
                           return std::string(info.param.name);
                         });

// A session that exports no bus address has its bus at $XDG_RUNTIME_DIR/bus.
TEST_F(NoticeTest, WithoutAnAddressTheRuntimeFoldersBusNotifies) {
  ASSERT_FALSE(bus_.SocketPath().empty());
  fs::create_symlink(bus_.SocketPath(), folder_ / "bus");
  const std::optional<int> outcome = ConnectInChild(driver_, [&] {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  });
  EXPECT_EQ(outcome, 0) << "1: Connect failed, 2: it took a second or more";
  EXPECT_EQ(TakeNotices(), std::vector<Notice>{kConnected});
}

TEST_F(NoticeTest, ABusOverTcpNotifies) {
  const TcpRelay relay(bus_.SocketPath());
  ASSERT_TRUE(relay.failure().empty()) << relay.failure();
  const std::optional<int> outcome = ConnectInChild(
      driver_, [&] { setenv("DBUS_SESSION_BUS_ADDRESS", relay.address().c_str(), 1); });
  EXPECT_EQ(outcome, 0) << "1: Connect failed, 2: it took a second or more";
  EXPECT_EQ(TakeNotices(), std::vector<Notice>{kConnected});
}

// libdbus authenticates in one step for as long as the peer keeps talking.
TEST_F(TraceTest, ABusThatFloodsAuthenticationLinesHoldsConnectUnderASecond) {
  const FloodingBus flooding;
  ASSERT_TRUE(flooding.failure().empty()) << flooding.failure();
  const std::optional<int> outcome = ConnectInChild(
      driver_, [&] { setenv("DBUS_SESSION_BUS_ADDRESS", flooding.address().c_str(), 1); });
  ASSERT_TRUE(outcome.has_value()) << "Connect did not return";
  EXPECT_EQ(*outcome, 0) << "1: Connect failed, 2: it took a second or more";
}

// Each call shows a notice to a bus that never answers, one whose queue has room and one
// whose queue is full: Connect, and a traced operation whose log cannot be opened. They run
// in a child, so a call that never returns fails the test.
// Child's exit code: 0 both true in time, 1 a call failed, 2 a call took too long.
TEST_F(TraceTest, ABusThatNeverAnswersHoldsUpNoCall) {
  using Queue = orvane::testing::SilentBus::Queue;
  ASSERT_TRUE(driver_.SetFlag(u"Logging", true));
  ASSERT_TRUE(driver_.SetText(u"LoggingFile", u""));
  for (const Queue queue : {Queue::kRoom, Queue::kFull}) {
    const char* name = queue == Queue::kFull ? "queue full" : "queue with room";
    orvane::testing::SilentBus silent(queue);
    ASSERT_TRUE(silent.failure().empty()) << name << ": " << silent.failure();
    const std::optional<int> outcome = orvane::testing::RunInChild(
        [&] {
          setenv("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str(), 1);
          for (long method : {kConnect, kOpenShift}) {
            const auto start = std::chrono::steady_clock::now();
            if (!driver_.Call(method)) return 1;
            if (std::chrono::steady_clock::now() - start > 3s) return 2;
          }
          return 0;
        },
        20s);
    ASSERT_TRUE(outcome.has_value()) << name << ": a call did not return";
    EXPECT_EQ(*outcome, 0) << name << ": 1: a call failed, 2: a call took more than 3 s";
  }
}

}  // namespace
}  // namespace orvane::host::testing
