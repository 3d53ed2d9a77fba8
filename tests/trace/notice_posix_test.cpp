// The notice on Linux: one desktop notification sent over the session bus, no wait and no
// bus of its own when there is none to reach, and a short one when the bus never answers.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "child_process_posix.h"
#include "session_bus_posix.h"
#include "silent_bus_posix.h"
#include "trace/trace.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeliveryTime = 10s;
// A notice that needs no bus must not hold up the call; this is far above its real cost.
constexpr auto kAtOnce = 2s;
constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kRuntimeFolderVariable = "XDG_RUNTIME_DIR";
// A notice to a bus that never answers gives up well within this.
constexpr auto kGivenUp = 3s;
// A notice that still waits after this would wait for good; the child is then killed.
constexpr auto kHung = 20s;

// Sets or clears the bus address for the notice, and puts the test's own back. Without an
// address the notice would go to the bus in the user's runtime folder, so that goes too.
class BusAddress {
 public:
  explicit BusAddress(const char* address) {
    if (const char* previous = getenv(kAddressVariable)) previous_ = previous;
    if (const char* folder = getenv(kRuntimeFolderVariable)) runtimeFolder_ = folder;
    if (address) {
      setenv(kAddressVariable, address, 1);
    } else {
      unsetenv(kAddressVariable);
      unsetenv(kRuntimeFolderVariable);
    }
  }
  ~BusAddress() {
    Restore(kAddressVariable, previous_);
    Restore(kRuntimeFolderVariable, runtimeFolder_);
  }

 private:
  static void Restore(const char* variable, const std::string& value) {
    if (value.empty()) {
      unsetenv(variable);
    } else {
      setenv(variable, value.c_str(), 1);
    }
  }

  std::string previous_;
  std::string runtimeFolder_;
};

Clock::duration TimeToShow(WideView text) {
  const auto start = Clock::now();
  ShowTrayBalloon(nullptr, nullptr, text);
  return Clock::now() - start;
}

// The Notify call as the monitor prints it: application name, replaced notice, icon, title,
// body, no actions, no hints, the timeout in milliseconds.
std::string NotifyArguments(const std::string& body) {
  return "member=Notify\n"
         "   string \"Эмулятор ККТ\"\n"
         "   uint32 0\n"
         "   string \"dialog-information\"\n"
         "   string \"Эмулятор ККТ\"\n"
         "   string \"" + body + "\"\n"
         "   array [\n"
         "   ]\n"
         "   array [\n"
         "   ]\n"
         "   int32 1000\n";
}

size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The entry of an address that starts with kind, or empty.
std::string EntryOf(const std::string& address, std::string_view kind) {
  for (size_t start = 0; start < address.size();) {
    const size_t end = std::min(address.find(';', start), address.size());
    if (address.compare(start, kind.size(), kind) == 0) return address.substr(start, end - start);
    start = end + 1;
  }
  return {};
}

class NoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bus_.failure().empty()) GTEST_SKIP() << "no private session bus: " << bus_.failure();
  }
  SessionBus bus_;
};

TEST_F(NoticeTest, OneNotifyCallCarriesTheTitleTextIconAndTimeout) {
  BusAddress address(bus_.address().c_str());
  ShowTrayBalloon(nullptr, nullptr, u"Ошибка доступа к лог файлу.");
  const std::string expected = NotifyArguments("Ошибка доступа к лог файлу.");
  ASSERT_TRUE(bus_.WaitForMonitor(expected, kDeliveryTime)) << bus_.monitorRecord();
  EXPECT_NE(bus_.monitorRecord().find("destination=org.freedesktop.Notifications"),
            std::string::npos);
  EXPECT_NE(bus_.monitorRecord().find("path=/org/freedesktop/Notifications; "
                                      "interface=org.freedesktop.Notifications; member=Notify"),
            std::string::npos);
  bus_.ReadMonitorFor(200ms);
  EXPECT_EQ(Occurrences(bus_.monitorRecord(), "member=Notify"), 1u);
}

TEST_F(NoticeTest, TextThatIsNotValidUtf16ReachesTheBusAsValidText) {
  BusAddress address(bus_.address().c_str());
  ShowTrayBalloon(nullptr, nullptr, u"a\xD800z");
  EXPECT_TRUE(bus_.WaitForMonitor(NotifyArguments("a\uFFFDz"), kDeliveryTime)) << bus_.monitorRecord();
}

TEST_F(NoticeTest, WithoutABusAddressNothingIsSent) {
  {
    BusAddress none(nullptr);
    EXPECT_LT(TimeToShow(u"not sent"), kAtOnce);
  }
  // A notice sent afterwards arrives, so the monitor would have seen the first one.
  BusAddress address(bus_.address().c_str());
  ShowTrayBalloon(nullptr, nullptr, u"sent");
  ASSERT_TRUE(bus_.WaitForMonitor(NotifyArguments("sent"), kDeliveryTime)) << bus_.monitorRecord();
  EXPECT_EQ(bus_.monitorRecord().find("not sent"), std::string::npos);
}

// Each kind of Unix socket alone, and behind entries that lead nowhere, to a TCP port or to
// a bus that takes no connection: the first entry that connects carries the notice.
TEST_F(NoticeTest, TheFirstEntryOfTheAddressThatConnectsCarriesTheNotice) {
  const std::string abstract = EntryOf(bus_.address(), "unix:abstract=");
  const std::string path = EntryOf(bus_.address(), "unix:path=");
  ASSERT_FALSE(abstract.empty() || path.empty()) << bus_.address();
  SilentBus full(SilentBus::Queue::kFull);
  ASSERT_TRUE(full.failure().empty()) << full.failure();
  const struct {
    std::string body;
    std::string address;
  } rows[] = {
      {"abstract", abstract},
      {"path", path},
      {"after nowhere", "unix:path=/nonexistent/orvane-bus;" + path},
      {"after tcp", "tcp:host=127.0.0.1,port=9;" + abstract},
      {"after a full queue", full.address() + ";" + path},
  };
  for (const auto& row : rows) {
    BusAddress set(row.address.c_str());
    ShowTrayBalloon(nullptr, nullptr, std::u16string(row.body.begin(), row.body.end()));
    EXPECT_TRUE(bus_.WaitForMonitor(NotifyArguments(row.body), kDeliveryTime)) << row.address;
  }
}

TEST(NoticeWithoutListener, AnAddressWhereNobodyListensReturnsAtOnce) {
  const std::string nowhere = "unix:path=/tmp/orvane-no-bus-" + std::to_string(getpid());
  const struct {
    const char* name;
    const char* address;
  } rows[] = {
      {"no variable", nullptr},
      {"empty variable", ""},
      {"socket nobody listens on", nowhere.c_str()},
      {"address of no known kind", "nonsense:"},
  };
  for (const auto& row : rows) {
    BusAddress address(row.address);
    EXPECT_LT(TimeToShow(u"text"), kAtOnce) << row.name;
  }
}

// The notice runs in a child so that a notice that never returns fails the test instead of
// hanging it. The child reports whether any thread is left in it besides its own.
TEST(NoticeToASilentBus, GivesUpInTimeAndLeavesNoThreadBehind) {
  const struct {
    const char* name;
    SilentBus::Queue queue;
  } rows[] = {
      {"a bus that takes the connection", SilentBus::Queue::kRoom},
      {"a bus whose queue is full", SilentBus::Queue::kFull},
  };
  for (const auto& row : rows) {
    SilentBus silent(row.queue);
    ASSERT_TRUE(silent.failure().empty()) << row.name << ": " << silent.failure();
    BusAddress address(silent.address().c_str());
    const auto start = Clock::now();
    const std::optional<int> outcome = RunInChild(
        [] {
          ShowTrayBalloon(nullptr, nullptr, u"Драйвер подключен.");
          const auto threads = std::distance(
              std::filesystem::directory_iterator("/proc/self/task"),
              std::filesystem::directory_iterator());
          return threads == 1 ? 0 : 1;
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(kHung));
    const auto taken = Clock::now() - start;
    ASSERT_TRUE(outcome.has_value()) << row.name << ": the notice did not return";
    EXPECT_EQ(*outcome, 0) << row.name << ": a thread was left behind";
    EXPECT_LT(taken, kGivenUp) << row.name;
  }
}

}  // namespace
}  // namespace orvane::testing
