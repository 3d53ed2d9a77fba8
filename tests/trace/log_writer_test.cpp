// The log writer: where a record goes, that it is appended whole after what the file holds,
// and that every failure to store it shows the log-access notice and stores nothing.
#include "log_writer_fixture.h"

namespace orvane::testing {
namespace {

TEST_F(LogWriterTest, CreatesAMissingFile) {
  const fs::path log = folder_ / "new.log";
  Write(log.u16string());
  EXPECT_EQ(FileBytes(log), Record());
  EXPECT_TRUE(BalloonRecorder::shown().empty());
}

// The second write checks that a record also lands after an earlier record, not just after bytes
// that something else put in the file.
TEST_F(LogWriterTest, AppendsAfterWhatTheFileHolds) {
  const fs::path log = folder_ / "existing.log";
  WriteFileBytes(log, "earlier content\r\n");
  Write(log.u16string());
  Write(log.u16string());
  EXPECT_EQ(FileBytes(log), "earlier content\r\n" + Record() + Record());
  EXPECT_TRUE(BalloonRecorder::shown().empty());
}

TEST_F(LogWriterTest, ARelativePathIsTakenFromTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before the check, and the
  // temporary folder is no longer the current one when the fixture removes it.
  const fs::path previous = fs::current_path();
  fs::create_directories(folder_ / "sub");
  fs::current_path(folder_.path());
  Write(u"sub/relative.log");
  fs::current_path(previous);
  EXPECT_EQ(FileBytes(folder_ / "sub" / "relative.log"), Record());
}

TEST_F(LogWriterTest, APathWithCyrillicLettersAndSpacesNamesThatFile) {
  const fs::path inner = folder_ / fs::path(u"Журнал операций");
  fs::create_directories(inner);
  const fs::path log = inner / fs::path(u"лог кассы №1.txt");
  Write(log.u16string());
  EXPECT_EQ(FileBytes(log), Record());
  // The listing proves that the name survived unchanged: a mangled or shortened name would appear
  // as another entry.
  EXPECT_EQ(FolderEntries(inner), std::vector<fs::path>{log});
}

TEST_F(LogWriterTest, APathThatNamesNoWritableFileShowsTheNoticeAndStoresNothing) {
  fs::create_directories(folder_ / "folder");
  // The last row joins a real zero character into the path, so the string goes on after "cut".
  // Code that took it for a zero-terminated name would create a file called "cut".
  const struct {
    const char* name;
    WideString path;
  } rows[] = {
      {"empty path", u""},
      {"missing folder", (folder_ / "missing" / "log.txt").u16string()},
      {"path of a folder", (folder_ / "folder").u16string()},
      {"zero inside the path", (folder_ / "cut").u16string() + u'\0' + u"off.log"},
  };
  // Taken once "folder" exists, so the listing holds that entry, and a file left behind by a row
  // makes the comparison fail.
  const std::vector<fs::path> before = FolderEntries(folder_.path());
  for (const auto& row : rows) {
    ExpectRefused(row.path, row.name);
    EXPECT_EQ(FolderEntries(folder_.path()), before) << row.name;
  }
}

TEST_F(LogWriterTest, AfterAFailureTheNextCallWritesAgain) {
  const fs::path log = folder_ / "after.log";
  ExpectRefused(u"", "empty path");
  Write(log.u16string());
  EXPECT_EQ(FileBytes(log), Record());
  EXPECT_EQ(BalloonRecorder::shown().size(), 1u) << "only the failed call shows the notice";
}

}  // namespace
}  // namespace orvane::testing
