// Several writers into one FIFO named as the log, which a reader drains into a file: the
// records, up to 1 MiB, go in as the pipe makes room, and each arrives whole all the same,
// none cut into by another. Processes, and objects of one process on threads of their own.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "component_fixture.h"
#include "log_writers.h"
#include "platform.h"

namespace orvane::reliability {
namespace {

constexpr int kWriters = 4;
constexpr int kRecordsEach = 12;  // two of each writer's are 1 MiB documents

// The FIFO, and a thread that copies what comes out of it into a file until every writer
// has closed it. The drain holds a writing end of its own until Finish, so that the FIFO
// never reads as ended between two writers' records, nor refuses a writer for want of a
// reader.
class DrainedFifo {
 public:
  DrainedFifo(std::string fifo, const std::string& file) : fifo_(std::move(fifo)), out_(file) {
    if (mkfifo(fifo_.c_str(), 0600) != 0) return;
    reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    keeper_ = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ >= 0 && keeper_ >= 0) drain_ = std::thread([this] { Drain(); });
  }
  ~DrainedFifo() {
    Finish();
    if (reader_ >= 0) close(reader_);
    unlink(fifo_.c_str());
  }

  bool Open() const { return drain_.joinable(); }
  const std::string& path() const { return fifo_; }

  // After the writers: what is still in the FIFO is copied, then the drain ends.
  void Finish() {
    if (keeper_ >= 0) close(keeper_);
    keeper_ = -1;
    if (drain_.joinable()) drain_.join();
    out_.close();
  }

 private:
  void Drain() {
    char buffer[65536];
    for (;;) {
      pollfd ready{reader_, POLLIN, 0};
      if (poll(&ready, 1, 100) < 0 && errno != EINTR) return;
      const ssize_t count = read(reader_, buffer, sizeof buffer);
      if (count == 0) return;  // every writing end is closed
      if (count > 0) out_.write(buffer, count);
    }
  }

  std::string fifo_;
  std::ofstream out_;
  int reader_ = -1;
  int keeper_ = -1;
  std::thread drain_;
};

class ConcurrentFifoLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::testing::TheLibrary().IsOpen()) << host::testing::TheLibrary().Error();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = (std::filesystem::temp_directory_path() /
             ("orvane-" + std::string(test->name()) + "-" + std::to_string(std::random_device{}())))
                .string();
    fifo_ = std::make_unique<DrainedFifo>(base_ + ".fifo", base_ + ".log");
    ASSERT_TRUE(fifo_->Open()) << std::strerror(errno);
  }
  void TearDown() override {
    fifo_.reset();
    std::filesystem::remove(base_ + ".log");
  }

  void ExpectEveryRecordWhole() {
    fifo_->Finish();
    EXPECT_EQ(LogProblem(base_ + ".log", kWriters, kRecordsEach), "");
  }

  std::string base_;
  std::unique_ptr<DrainedFifo> fifo_;
};

TEST_F(ConcurrentFifoLogTest, ProcessesWritingIntoOneFifoLeaveEveryRecordWhole) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    children.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        kAppendRecordsFlag, fifo_->path(), std::to_string(writer), std::to_string(kRecordsEach)}));
    ASSERT_TRUE(children.back()->Started()) << "writer " << writer;
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    EXPECT_EQ(children[static_cast<size_t>(writer)]->Wait(), 0) << "writer " << writer;
  }
  ExpectEveryRecordWhole();
}

// Each object is used by its own thread alone: calls into one object never overlap.
TEST_F(ConcurrentFifoLogTest, ObjectsOnThreadsWritingIntoOneFifoLeaveEveryRecordWhole) {
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int writer = 0; writer < kWriters; ++writer) {
    threads.emplace_back([this, writer, &failed] {
      if (!AppendRecords(host::testing::TheLibrary(), fifo_->path(), writer, kRecordsEach)) {
        ++failed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0) << "writers whose call failed";
  ExpectEveryRecordWhole();
}

}  // namespace
}  // namespace orvane::reliability
