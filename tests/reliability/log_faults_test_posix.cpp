// Many processes write tagged records into one log while faults strike some of them: a
// file-size limit that cuts records short, with the partial write held at the system call's
// return as a preemption would hold it; a disk that keeps filling and getting room; writers
// killed by SIGKILL at random moments. Every record that a call reported stored must be in
// the log whole, once, in its writer's order, and no record may swallow another. The counts
// are printed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "component_fixture.h"
#include "log_faults_posix.h"

extern char** environ;

namespace orvane::reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFaultsLibrary = ORVANE_WRITE_FAULTS_SHIM;

class LogFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::testing::TheLibrary().IsOpen()) << host::testing::TheLibrary().Error();
    std::string folder = (fs::temp_directory_path() / "orvane-log-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(&folder[0]), nullptr) << std::strerror(errno);
    folder_ = folder;
    stop_ = folder_ / "stop";
  }
  void TearDown() override {
    for (const pid_t writer : running_) {
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
    }
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A tmpfs of the given size where the log goes; false (with why) where none can be mounted.
  bool MountDisk(const char* size, std::string& why) {
    disk_ = folder_ / "disk";
    fs::create_directory(disk_);
    const std::string options = std::string("size=") + size;
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
      return false;
    }
    mounted_ = true;
    return true;
  }

  // Starts the next writer in the mode that AppendUnderFaultsMain takes; holdMilliseconds
  // holds each partial write that long; without locks, its flock fails with ENOLCK.
  pid_t StartWriter(const fs::path& log, int records, const char* mode, int holdMilliseconds,
                    bool withoutLocks = false) {
    const int writer = static_cast<int>(reports_.size());
    reports_.push_back((folder_ / ("report-" + std::to_string(writer))).string());
    std::vector<std::string> arguments = {
        SelfPath(),         kAppendUnderFaultsFlag, log.string(), std::to_string(writer),
        std::to_string(records), reports_.back(), mode, stop_.string()};
    const std::string probe = (folder_ / "bus").string();
    std::vector<std::string> environment = {
        "LD_PRELOAD=" + std::string(kFaultsLibrary), "ORVANE_NOTICE_PROBE=" + probe,
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + probe,
        "ORVANE_HOLD_PARTIAL_WRITE_MS=" + std::to_string(holdMilliseconds),
        // The sanitizers' runtime would refuse to come after the preloaded library.
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    if (withoutLocks) environment.push_back("ORVANE_NO_LOCKS=1");
    for (char** entry = environ; *entry; ++entry) {
      const std::string variable = *entry;
      const std::string name = variable.substr(0, variable.find('='));
      if (name != "LD_PRELOAD" && name != "DBUS_SESSION_BUS_ADDRESS" && name != "ASAN_OPTIONS") {
        environment.push_back(variable);
      }
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(&variable[0]);
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    running_.push_back(child);
    return child;
  }

  // The writer's exit code, 128 + the signal's number if a signal ended it.
  int WaitForWriter(pid_t writer) {
    int status = 0;
    while (waitpid(writer, &status, 0) < 0 && errno == EINTR) {
    }
    running_.erase(std::find(running_.begin(), running_.end(), writer));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Stop() { std::fclose(std::fopen(stop_.c_str(), "w")); }

  // Fills the disk with a ballast file, then frees 4 to 20 MiB of it for a few milliseconds,
  // over and over until filling goes false.
  void KeepFillingAndEmptying(const std::atomic<bool>& filling) const {
    std::mt19937 random(1);
    const std::string block(64 << 10, 'b');
    const int file = open((disk_ / "ballast").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    while (filling) {
      const off_t size = lseek(file, 0, SEEK_END);
      const off_t freed = static_cast<off_t>((4 + random() % 16) << 20);
      if (ftruncate(file, size > freed ? size - freed : 0) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 20));
      lseek(file, 0, SEEK_END);
      while (filling && write(file, block.data(), block.size()) > 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 5));
    }
    close(file);
  }

  // Nothing reported stored is missing, torn, twice there or out of order, and nothing
  // reported not stored is there. A killed writer's record cut within its header makes the
  // record before it a line longer for the log's readers, however it is ended, and the piece
  // could only go by cutting the file below its size at the next writer's lock, which no
  // writer does: that case is counted apart.
  static void ExpectNothingStoredLost(const LogCensus& census) {
    std::printf("%s\n", census.Summary().c_str());
    EXPECT_GT(census.reportedStored, 0);
    EXPECT_EQ(census.foundWhole + census.beforeATornHeader, census.reportedStored)
        << census.Summary();
    EXPECT_EQ(census.lost, 0);
    EXPECT_EQ(census.swallowed, 0);
    EXPECT_EQ(census.duplicated, 0);
    EXPECT_EQ(census.outOfOrder, 0);
    EXPECT_EQ(census.failedButFound, 0);
  }

  static std::string SelfPath() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::string(self, length > 0 ? static_cast<size_t>(length) : 0);
  }

  fs::path folder_;
  fs::path stop_;
  fs::path disk_;
  bool mounted_ = false;
  std::vector<std::string> reports_;
  std::vector<pid_t> running_;
};

// One writer runs under a file-size limit that moves with the log, and each write that the
// limit cuts short is held for 300 ms before the writer may repair its record; five others
// append meanwhile until it is done. Before the lock, the repair cut away what they appended.
TEST_F(LogFaultsTest, ARecordCutShortAndHeldCostsNoOtherWritersRecord) {
  constexpr int kOthers = 5;
  constexpr int kLimitedRecords = 40;
  const fs::path log = folder_ / "limited.log";
  std::vector<pid_t> others;
  for (int other = 0; other < kOthers; ++other) {
    others.push_back(StartWriter(log, 100000, "plain", 300));
    ASSERT_GT(others.back(), 0);
  }
  const pid_t limited = StartWriter(log, kLimitedRecords, "limited", 300);
  ASSERT_GT(limited, 0);
  EXPECT_EQ(WaitForWriter(limited), 0) << "4: the fault library was not loaded";
  Stop();
  for (const pid_t other : others) EXPECT_EQ(WaitForWriter(other), 0);

  const LogCensus census = TakeCensus(log.string(), reports_);
  ExpectNothingStoredLost(census);
  EXPECT_EQ(census.torn, 0) << "no writer was killed";
  EXPECT_LT(census.reportedStored, census.written) << "the limit cut no record";
}

// Where the file system has no locks (ENOLCK), the record goes in as it did before the lock,
// and a record that the limit cut short is never cut back: it stays, with the notice, and
// every record reported stored is there. With no look at the file's end, the next record
// follows a torn one on its line (here always, since the limit leaves no room for CR LF).
TEST_F(LogFaultsTest, WithoutLocksNothingIsCutBackAndNoStoredRecordIsLost) {
  const fs::path log = folder_ / "unlocked.log";
  const pid_t writer = StartWriter(log, 60, "limited", 0, true);
  ASSERT_GT(writer, 0);
  EXPECT_EQ(WaitForWriter(writer), 0) << "4: the fault library was not loaded";
  const LogCensus census = TakeCensus(log.string(), reports_);
  std::printf("%s\n", census.Summary().c_str());
  EXPECT_EQ(census.lost, 0);
  EXPECT_EQ(census.foundWhole + census.swallowed + census.beforeATornHeader,
            census.reportedStored);
  EXPECT_EQ(census.failedButFound, 0);
  EXPECT_GT(census.torn, 0) << "no torn record stayed";
}

// The log on a small tmpfs that a ballast file keeps filling and emptying, six writers at a
// time that pause 20 to 80 ms between records, each partial write held for 20 ms, and a
// writer killed at a random moment 60 times, each replaced by a new one. A killed writer may
// leave its last record torn: it must stay alone.
TEST_F(LogFaultsTest, AFullDiskAndKilledWritersCostNoStoredRecord) {
  std::string why;
  if (!MountDisk("192m", why)) GTEST_SKIP() << why;
  const fs::path log = disk_ / "full.log";
  constexpr int kAtOnce = 6;
  constexpr int kRecordsEach = 8;
  constexpr int kKills = 60;

  std::atomic<bool> filling{true};
  std::thread ballast([this, &filling] { KeepFillingAndEmptying(filling); });

  std::mt19937 random(2);
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kAtOnce; ++writer) {
    writers.push_back(StartWriter(log, kRecordsEach, "paced", 20));
  }
  int killed = 0;
  std::string failedWriters;  // the exit codes of writers that ended in failure
  for (int kill = 0; kill < kKills; ++kill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 100));
    const size_t victim = random() % writers.size();
    ::kill(writers[victim], SIGKILL);
    const int code = WaitForWriter(writers[victim]);
    killed += code == 128 + SIGKILL;
    if (code != 0 && code != 128 + SIGKILL) failedWriters += " " + std::to_string(code);
    writers[victim] = StartWriter(log, kRecordsEach, "paced", 20);
  }
  for (const pid_t writer : writers) {
    const int code = WaitForWriter(writer);
    if (code != 0) failedWriters += " " + std::to_string(code);
  }
  filling = false;
  ballast.join();

  EXPECT_EQ(failedWriters, "") << "writers that ended in failure, by exit code";
  const LogCensus census = TakeCensus(log.string(), reports_);
  std::printf("%d writers, %d of them killed\n", static_cast<int>(reports_.size()), killed);
  ExpectNothingStoredLost(census);
  EXPECT_LT(census.reportedStored, census.written) << "the disk refused no record";
}

}  // namespace
}  // namespace orvane::reliability
