// Failures that Linux can show for real: a device that refuses every write after the open
// succeeds, a file its user may not write, a path with no exact UTF-8 form, and a FIFO.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "child_process_posix.h"
#include "log_writer_fixture.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

TEST_F(LogWriterTest, AWriteRefusedAfterTheOpenShowsTheNotice) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  ExpectRefused(u"/dev/full", "/dev/full");
}

// File names are UTF-8 here: a lone surrogate would have to become another character, and
// the record would land in a file of another name.
TEST_F(LogWriterTest, APathWithALoneSurrogateShowsTheNoticeAndCreatesNoFile) {
  ExpectRefused((folder_ / "cut").u16string() + u'\xD800' + u".log", "lone surrogate");
  EXPECT_TRUE(FolderEntries(folder_.path()).empty());
}

bool CanWrite(const fs::path& file) {
  const int opened = open(file.c_str(), O_WRONLY | O_APPEND);
  if (opened < 0) return false;
  close(opened);
  return true;
}

// The permission bits stop every user but the superuser: as root, the record is written
// by a child that has given up root for nobody.
TEST_F(LogWriterTest, AFileItsUserMayNotWriteShowsTheNoticeAndStaysAsItWas) {
  const fs::path log = folder_ / "read-only.log";
  WriteFileBytes(log, "kept\r\n");
  fs::permissions(log, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // nobody may pass through the folder to reach the file.
  fs::permissions(folder_.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  const bool dropRoot = CanWrite(log);
  if (dropRoot && geteuid() != 0) GTEST_SKIP() << "this file system ignores the permission bits";

  const std::optional<int> outcome = RunInChild(
      [&] {
        if (dropRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 2;
        if (CanWrite(log)) return 3;
        BalloonRecorder::shown().clear();
        Write(log.u16string());
        const std::vector<Balloon>& shown = BalloonRecorder::shown();
        return shown.size() == 1 && shown[0].text == kLogAccessNotice ? 0 : 1;
      },
      10s);
  ASSERT_TRUE(outcome.has_value()) << "the child did not end";
  ASSERT_NE(*outcome, 2) << "cannot become nobody";
  ASSERT_NE(*outcome, 3) << "nobody may write the file after all";
  EXPECT_EQ(*outcome, 0) << "the notice was not shown once";
  EXPECT_EQ(FileBytes(log), "kept\r\n");
}

// A FIFO as the log. Each record goes in from a child, so a write that blocks fails the test;
// the child's exit code is the number of notices it showed, 128 + the signal that ended it.
class FifoLogTest : public LogWriterTest {
 protected:
  void SetUp() override { ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0) << std::strerror(errno); }

  // Writes a record of the document into the FIFO in a child; the child, or -1. The child
  // closes its copy of the test's reading end first.
  pid_t StartWriter(const std::u16string& document, int reader = -1) {
    return StartChild([this, &document, reader] {
      if (reader >= 0) close(reader);
      BalloonRecorder::shown().clear();
      WriteTraceRecord(fifo_.u16string(), FindTraceEntry(kMethod)->header, document.c_str(),
                       TrayTarget{Window(), Icon()});
      const std::vector<Balloon>& shown = BalloonRecorder::shown();
      const bool noticesRight = std::all_of(shown.begin(), shown.end(), [](const Balloon& b) {
        return b.text == kLogAccessNotice;
      });
      return noticesRight ? static_cast<int>(shown.size()) : 100;
    });
  }

  // Opens the reading end without waiting for a writer.
  int OpenReader() const { return open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

  const fs::path fifo_ = folder_ / "fifo.log";
};

TEST_F(FifoLogTest, WithNobodyReadingTheCallShowsTheNoticeAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  const std::optional<int> notices = WaitForChild(StartWriter(std::u16string(kDocument)), 10s);
  const auto taken = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(notices.has_value()) << "the write waited for a reader";
  EXPECT_EQ(*notices, 1);
  EXPECT_LT(taken, 2s);
}

TEST_F(FifoLogTest, AReaderGetsTheRecordWhole) {
  const int reader = OpenReader();
  ASSERT_GE(reader, 0) << std::strerror(errno);
  const std::optional<int> notices =
      WaitForChild(StartWriter(std::u16string(kDocument), reader), 10s);
  std::string read;
  ReadOutputFor(reader, 100ms, read);
  close(reader);
  ASSERT_TRUE(notices.has_value()) << "the write did not end";
  EXPECT_EQ(*notices, 0);
  EXPECT_EQ(read, Record());
}

// The record is larger than the FIFO holds, so the writer is still at it when the reader goes.
TEST_F(FifoLogTest, AReaderThatLeavesCostsTheRecordAndNotTheProcess) {
  const int reader = OpenReader();
  ASSERT_GE(reader, 0) << std::strerror(errno);
  const std::u16string document(4 << 20, u'a');
  const pid_t writer = StartWriter(document, reader);
  pollfd ready{reader, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 10000), 1) << "nothing was written";
  close(reader);
  const std::optional<int> notices = WaitForChild(writer, 10s);
  ASSERT_TRUE(notices.has_value()) << "the write did not end";
  EXPECT_EQ(*notices, 1) << "128 + 13: SIGPIPE ended the writer";
}

}  // namespace
}  // namespace orvane::testing
