// Failures that Linux can show for real: a device that refuses every write after the open
// succeeds, a file its user may not write, and a path with no exact UTF-8 form.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace orvane::testing
