// Several writers append to one log file at the same time: processes, and on Linux also
// objects of one process on threads of their own. Each record reaches the file in one
// write, so the file holds every record whole, none cut into by another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <thread>
#endif

#include "component_fixture.h"
#include "log_writers.h"
#include "platform.h"

namespace orvane::reliability {
namespace {

constexpr int kWriters = 4;
constexpr int kRecordsEach = 24;  // a sixth of them 1 MiB documents: about 26 MB in the file

class ConcurrentLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::testing::TheLibrary().IsOpen()) << host::testing::TheLibrary().Error();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (std::filesystem::temp_directory_path() /
             ("orvane-" + std::string(test->name()) + "-" +
              std::to_string(std::random_device{}()) + ".log"))
                .string();
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void ExpectEveryRecordIntact() {
    EXPECT_EQ(LogProblem(path_, kWriters, kRecordsEach), "");
    size_t bytes = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
      for (int record = 0; record < kRecordsEach; ++record) bytes += LogRecordOf(writer, record).size();
    }
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(path_, error), bytes) << "bytes in the file";
  }

  std::string path_;
};

TEST_F(ConcurrentLogTest, ProcessesAppendingToOneFileLeaveEveryRecordWhole) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    children.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        kAppendRecordsFlag, path_, std::to_string(writer), std::to_string(kRecordsEach)}));
    ASSERT_TRUE(children.back()->Started()) << "writer " << writer;
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    EXPECT_EQ(children[static_cast<size_t>(writer)]->Wait(), 0) << "writer " << writer;
  }
  ExpectEveryRecordIntact();
  std::printf("%d processes x %d records: %.1f s\n", kWriters, kRecordsEach,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

#if !defined(_WIN32)
// Each object is used by its own thread alone: calls into one object never overlap.
TEST_F(ConcurrentLogTest, ObjectsOnThreadsOfOneProcessLeaveEveryRecordWhole) {
  std::vector<std::thread> threads;
  bool succeeded[kWriters] = {};
  for (int writer = 0; writer < kWriters; ++writer) {
    threads.emplace_back([this, writer, &succeeded] {
      succeeded[writer] = AppendRecords(host::testing::TheLibrary(), path_, writer, kRecordsEach);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int writer = 0; writer < kWriters; ++writer) EXPECT_TRUE(succeeded[writer]) << "writer " << writer;
  ExpectEveryRecordIntact();
}
#endif

}  // namespace
}  // namespace orvane::reliability
