// Failures that Linux can show for real: a device that refuses every write after the open
// succeeds, a file its user may not write, a path with no exact UTF-8 form, and a FIFO.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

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

// A tester's log grows past 2 GiB, which a 32-bit build could not open before. The file is
// sparse, so it takes no room on the disk, and ends with a line end, as a log does.
TEST_F(LogWriterTest, ALogPast2GiBTakesTheRecordAtItsEnd) {
  const fs::path log = folder_ / "large.log";
  WriteFileBytes(log, "");
  const uintmax_t earlier = uintmax_t{3} << 30;
  fs::resize_file(log, earlier - 2);
  std::ofstream(log, std::ios::binary | std::ios::app) << "\r\n";
  Write(log.u16string());
  EXPECT_TRUE(BalloonRecorder::shown().empty());
  ASSERT_EQ(fs::file_size(log), earlier + Record().size());
  std::ifstream in(log, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(earlier));
  std::string tail(Record().size(), '\0');
  in.read(&tail[0], static_cast<std::streamsize>(tail.size()));
  EXPECT_TRUE(tail == Record());
}

// Past the process's file-size limit a write fails, where SIGXFSZ ended the process (the
// host's, with status 153) and the torn record swallowed the next one's header. The record
// is cut back to where it began, with the notice, and the next one, once the limit allows
// it, follows the earlier records whole.
TEST_F(LogWriterTest, ARecordPastTheFileSizeLimitIsCutBackAndTheProcessGoesOn) {
  const fs::path log = folder_ / "limited.log";
  WriteFileBytes(log, "earlier\r\n");
  const std::u16string large(128 << 10, u'x');
  const std::optional<int> outcome = RunInChild(
      [&] {
        rlimit previous{};
        if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return 2;
        rlimit limited = previous;
        limited.rlim_cur = 64 << 10;  // the large record is torn at 64 KiB
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return 2;
        BalloonRecorder::shown().clear();
        WriteTraceRecord(log.u16string(), FindTraceEntry(kMethod)->header, large.c_str(),
                         TrayTarget{Window(), Icon()});
        const bool noticeShown = BalloonRecorder::shown().size() == 1;
        if (setrlimit(RLIMIT_FSIZE, &previous) != 0) return 2;
        Write(log.u16string());
        return noticeShown && BalloonRecorder::shown().size() == 1 ? 0 : 1;
      },
      10s);
  ASSERT_TRUE(outcome.has_value()) << "the child did not end";
  ASSERT_NE(*outcome, 2) << "the limit could not be set";
  EXPECT_EQ(*outcome, 0) << "153: SIGXFSZ ended the process; 1: not one notice";
  EXPECT_TRUE(FileBytes(log) == "earlier\r\n" + Record()) << FileBytes(log).size() << " bytes";
}

// A FIFO as the log. Each record goes in from a child, so a write that blocks fails the test;
// the child's exit code is the number of notices it showed, 128 + the signal that ended it.
class FifoLogTest : public LogWriterTest {
 protected:
  void SetUp() override { ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0) << std::strerror(errno); }

  // Writes records of the document into the FIFO in a child, up to calls of them or until
  // one shows the notice; the child, or -1. The child closes its copy of the test's reading
  // end first.
  pid_t StartWriter(const std::u16string& document, int reader = -1, int calls = 1) {
    return StartChild([this, &document, reader, calls] {
      if (reader >= 0) close(reader);
      BalloonRecorder::shown().clear();
      for (int call = 0; call < calls && BalloonRecorder::shown().empty(); ++call) {
        WriteTraceRecord(fifo_.u16string(), FindTraceEntry(kMethod)->header, document.c_str(),
                         TrayTarget{Window(), Icon()});
      }
      const std::vector<Balloon>& shown = BalloonRecorder::shown();
      const bool noticesRight = std::all_of(shown.begin(), shown.end(), [](const Balloon& b) {
        return b.text == kLogAccessNotice;
      });
      return noticesRight ? static_cast<int>(shown.size()) : 100;
    });
  }

  // Opens the reading end without waiting for a writer.
  int OpenReader() const { return open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

  // The record of a document of one letter repeated.
  static std::string RecordOf(char letter, size_t letters) {
    return std::string(FindTraceEntry(kMethod)->header) + "\r\n" + std::string(letters, letter) +
           "\r\n";
  }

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

// A reader that keeps the FIFO open and stops reading: a write that stores nothing for a
// second gives the record up with the notice, where the call hung for good. Both a record
// larger than the FIFO can be grown to hold and small records once it is full.
TEST_F(FifoLogTest, AReaderThatStopsReadingCostsTheRecordWithinTheBound) {
  const struct {
    const char* name;
    std::u16string document;
    int calls;
  } rows[] = {
      {"one record larger than the FIFO", std::u16string(2 << 20, u'a'), 1},
      {"small records until the FIFO is full", u"short", 10000},
  };
  for (const auto& row : rows) {
    const int reader = OpenReader();
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> notices =
        WaitForChild(StartWriter(row.document, reader, row.calls), 10s);
    const auto taken = std::chrono::steady_clock::now() - start;
    close(reader);
    ASSERT_TRUE(notices.has_value()) << row.name << ": the write did not end";
    EXPECT_EQ(*notices, 1) << row.name;
    EXPECT_LT(taken, 2s) << row.name;
  }
}

// A reader that takes a record far slower than the stall bound, but steadily, gets it whole,
// though the record is larger than the FIFO can be grown to hold.
TEST_F(FifoLogTest, AReaderAtItsOwnPaceGetsALargeRecordWhole) {
  const int reader = OpenReader();
  ASSERT_GE(reader, 0) << std::strerror(errno);
  const size_t letters = 3 << 19;
  const pid_t writer = StartWriter(std::u16string(letters, u'b'), reader);
  const std::string expected = RecordOf('b', letters);
  std::string read;
  const auto start = std::chrono::steady_clock::now();
  while (read.size() < expected.size() && std::chrono::steady_clock::now() - start < 20s) {
    std::this_thread::sleep_for(80ms);
    char buffer[64 << 10];
    const ssize_t count = ::read(reader, buffer, sizeof buffer);
    if (count > 0) read.append(buffer, static_cast<size_t>(count));
  }
  const auto taken = std::chrono::steady_clock::now() - start;
  close(reader);
  EXPECT_EQ(WaitForChild(writer, 10s), 0) << "the record was given up (1) or the call hung";
  EXPECT_TRUE(read == expected) << "read " << read.size() << " of " << expected.size();
  EXPECT_GT(taken, 1500ms) << "the reader was not slower than the bound";
}

// A reader that stalls for 1.5 s after each second of reading, and two writers of records up
// to 200 KB: a record waits for the reader within the stall bound, and one given up (with
// the notice) leaves nothing in the FIFO, where a record given up part-way made the next one
// a line of it. Every record that was not given up arrives whole.
TEST_F(FifoLogTest, RecordsGivenUpForAStallingReaderLeaveTheOthersWhole) {
  const int reader = OpenReader();
  ASSERT_GE(reader, 0) << std::strerror(errno);
  constexpr size_t kSizes[] = {100, 5000, 70000, 200000};
  constexpr int kRecordsEach = 300;
  const auto writerOf = [this, reader, &kSizes](char16_t letter) {
    return StartChild([this, reader, letter, &kSizes] {
      close(reader);
      BalloonRecorder::shown().clear();
      for (int record = 0; record < kRecordsEach; ++record) {
        const std::u16string document(kSizes[record % std::size(kSizes)], letter);
        WriteTraceRecord(fifo_.u16string(), FindTraceEntry(kMethod)->header, document.c_str(),
                         TrayTarget{Window(), Icon()});
        std::this_thread::sleep_for(10ms);
      }
      return static_cast<int>(std::min<size_t>(BalloonRecorder::shown().size(), 250));
    });
  };
  const pid_t writers[] = {writerOf(u'A'), writerOf(u'B')};
  std::string read;
  int ended = 0;
  std::optional<int> notices[2];
  const auto start = std::chrono::steady_clock::now();
  while (ended < 2 && std::chrono::steady_clock::now() - start < 60s) {
    const auto readingUntil = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < readingUntil) {
      if (!ReadOutputFor(reader, 20ms, read)) std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(1500ms);
    ended = 0;
    for (int writer = 0; writer < 2; ++writer) {
      int status = 0;
      if (!notices[writer] && waitpid(writers[writer], &status, WNOHANG) == writers[writer]) {
        notices[writer] = ExitCodeOf(status);
      }
      ended += notices[writer].has_value();
    }
  }
  ReadOutputFor(reader, 100ms, read);
  close(reader);
  ASSERT_TRUE(notices[0] && notices[1]) << "the writers did not end";

  const std::string header = std::string(FindTraceEntry(kMethod)->header) + "\r\n";
  int whole = 0;
  int broken = 0;
  for (size_t at = 0; at < read.size();) {
    size_t next = read.find("\n" + header, at);
    next = next == std::string::npos ? read.size() : next + 1;
    const std::string record = read.substr(at, next - at);
    const char letter = record.size() > header.size() ? record[header.size()] : '?';
    const size_t letters = record.size() - std::min(record.size(), header.size() + 2);
    const bool known = std::find(std::begin(kSizes), std::end(kSizes), letters) != std::end(kSizes);
    (known && record == RecordOf(letter, letters) ? whole : broken) += 1;
    at = next;
  }
  const int givenUp = *notices[0] + *notices[1];
  std::printf("records sent %d, given up with the notice %d, read whole %d, broken %d\n",
              2 * kRecordsEach, givenUp, whole, broken);
  EXPECT_EQ(broken, 0);
  EXPECT_GT(givenUp, 0) << "the reader's stalls cost no record";
  EXPECT_EQ(whole + givenUp, 2 * kRecordsEach);
}

// Two writers of records larger than the FIFO holds, at once: each record arrives whole,
// where a pipe keeps only writes of up to 4,096 bytes whole.
TEST_F(FifoLogTest, RecordsOfTwoWritersArriveWhole) {
  const int reader = OpenReader();
  ASSERT_GE(reader, 0) << std::strerror(errno);
  constexpr size_t kLetters = 64 << 10;
  constexpr int kRecordsEach = 6;
  const std::u16string documentA(kLetters, u'A');
  const std::u16string documentB(kLetters, u'B');
  const pid_t writers[] = {StartWriter(documentA, reader, kRecordsEach),
                           StartWriter(documentB, reader, kRecordsEach)};
  // Until the writers have opened the FIFO it reads as ended: the test reads on regardless.
  const size_t expectedSize = 2 * kRecordsEach * RecordOf('A', kLetters).size();
  std::string read;
  const auto start = std::chrono::steady_clock::now();
  while (read.size() < expectedSize && std::chrono::steady_clock::now() - start < 10s) {
    if (!ReadOutputFor(reader, 100ms, read)) std::this_thread::sleep_for(1ms);
  }
  close(reader);
  for (const pid_t writer : writers) EXPECT_EQ(WaitForChild(writer, 10s), 0);

  int records[2] = {0, 0};
  std::string_view rest = read;
  while (!rest.empty()) {
    const char letter = rest.size() > 100 ? rest[FindTraceEntry(kMethod)->header.size() + 2] : '?';
    const std::string whole = RecordOf(letter, kLetters);
    ASSERT_TRUE(rest.substr(0, whole.size()) == whole)
        << "record " << records[0] + records[1] + 1 << " is not whole";
    ++records[letter == 'A' ? 0 : 1];
    rest.remove_prefix(whole.size());
  }
  EXPECT_EQ(records[0], kRecordsEach);
  EXPECT_EQ(records[1], kRecordsEach);
}

}  // namespace
}  // namespace orvane::testing
