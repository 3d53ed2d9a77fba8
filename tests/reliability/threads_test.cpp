// Objects of one library on threads of their own, all at once, as a host may call them: each
// sets its locale, connects (a desktop notice), appends records to a log shared by all, then
// makes a traced call into a log that cannot be opened (another notice). Every call must
// succeed, the log must hold every record whole and in its writer's order, and where the
// notices can be counted, every one must arrive. The thread sanitizer's build runs it too.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "component_fixture.h"
#include "host/platform/values.h"
#include "log_writers.h"
#include "platform.h"
#include "unicode/utf.h"

namespace orvane::reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 8;
constexpr int kRecordsEach = 6;
constexpr int kNoticesEach = 2;  // Connect, and the log that cannot be opened
constexpr long kConnect = 0;
constexpr long kDisconnect = 1;
constexpr long kLoggingFile = 3;
constexpr long kOpenShift = 15;
constexpr std::chrono::seconds kNoticeTime{20};

// Locales that Windows knows; on Linux SetLocale leaves the process's one alone.
const std::u16string kLocales[] = {u"Russian_Russia.1251", u"English_United States.1252",
                                   u"C"};

// Calls method with empty parameters, through the function slot if it has a result.
bool Call(host::Session& session, long method) {
  const host::AddinObject object = session.object();
  const long count = object.GetNParams(method);
  host::ParameterArray params(count, session.memory());
  if (!object.HasRetVal(method)) return object.CallAsProc(method, params.data(), count);
  host::Variant result{};
  const bool answered = object.CallAsFunc(method, &result, params.data(), count);
  session.memory().ReleaseVariant(result);
  return answered;
}

// One object's session on one thread; false if any call failed.
bool RunObject(int writer, const std::string& log, const std::u16string& unopenable) {
  host::Session session(host::testing::TheLibrary());
  if (!session.IsOpen() || !session.Attach()) return false;
  const host::AddinObject object = session.object();
  object.SetLocale(kLocales[writer % std::size(kLocales)].c_str());
  if (!Call(session, kConnect) || !AppendRecordsWith(session, log, writer, kRecordsEach)) {
    return false;
  }
  std::u16string path = unopenable;
  host::Variant file = host::StringVariant(path);
  return object.SetPropVal(kLoggingFile, &file) && Call(session, kOpenShift) &&
         Call(session, kDisconnect);
}

TEST(ObjectsOnThreads, LogNoticesAndLocalesAtOnceLeaveEveryRecordWholeAndEveryNoticeSent) {
  ASSERT_TRUE(host::testing::TheLibrary().IsOpen()) << host::testing::TheLibrary().Error();
  const fs::path folder = fs::temp_directory_path() /
                          ("orvane-threads-" + std::to_string(std::random_device{}()));
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string log = (folder / "shared.log").string();
  // A folder is no file to append to.
  const std::u16string unopenable = host::FromUtf8(folder.string());
  NoticeCounter notices;

  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  std::vector<char> succeeded(kThreads, 0);
  for (int writer = 0; writer < kThreads; ++writer) {
    threads.emplace_back([&, writer] {
      // All start together, so the first calls of each kind overlap.
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      succeeded[static_cast<size_t>(writer)] = RunObject(writer, log, unopenable);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int writer = 0; writer < kThreads; ++writer) {
    EXPECT_TRUE(succeeded[static_cast<size_t>(writer)]) << "thread " << writer;
  }
  EXPECT_EQ(LogProblem(log, kThreads, kRecordsEach), "");
  if (notices.failure().empty()) {
    EXPECT_EQ(notices.WaitFor(kThreads * kNoticesEach, kNoticeTime), kThreads * kNoticesEach);
  } else {
    std::printf("notices not counted: %s\n", notices.failure().c_str());
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace orvane::reliability
