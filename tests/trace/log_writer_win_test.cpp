// Failures that Windows shows for itself: a file another writer holds without sharing, a
// file with the read-only attribute, and a full volume.
#include <windows.h>

#include <cstdlib>

#include "log_writer_fixture.h"

namespace orvane::testing {
namespace {

HANDLE OpenForAppend(const fs::path& file, DWORD sharing) {
  return CreateFileW(file.c_str(), FILE_APPEND_DATA, sharing, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(LogWriterTest, AFileHeldWithoutSharingShowsTheNoticeAndStaysAsItWas) {
  const fs::path log = folder_ / "held.log";
  WriteFileBytes(log, "kept\r\n");
  const HANDLE holder = OpenForAppend(log, 0);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ExpectRefused(log.u16string(), "file held without sharing");
  CloseHandle(holder);
  EXPECT_EQ(FileBytes(log), "kept\r\n");
}

// Wine leaves the attribute to the Unix permission bits, which do not stop the superuser.
TEST_F(LogWriterTest, AReadOnlyFileShowsTheNoticeAndStaysAsItWas) {
  const fs::path log = folder_ / "read-only.log";
  WriteFileBytes(log, "kept\r\n");
  ASSERT_TRUE(SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_READONLY));
  const HANDLE probe = OpenForAppend(log, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this system lets the user write a read-only file (Wine run as root)";
  }
  ExpectRefused(log.u16string(), "read-only file");
  SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(FileBytes(log), "kept\r\n");
}

// Fills the volume with a ballast file, then frees bytes of it again.
class Ballast {
 public:
  Ballast(const fs::path& file, LONGLONG freed) {
    file_ = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const std::string block(4096, 'b');
    DWORD written = 0;
    for (DWORD piece : {DWORD{4096}, DWORD{1}}) {
      while (WriteFile(file_, block.data(), piece, &written, nullptr) && written == piece) {
      }
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file_, &size);
    size.QuadPart -= freed;
    filled_ = size.QuadPart > 0 && SetFilePointerEx(file_, size, nullptr, FILE_BEGIN) &&
              SetEndOfFile(file_);
  }
  ~Ballast() { CloseHandle(file_); }
  Ballast(const Ballast&) = delete;
  Ballast& operator=(const Ballast&) = delete;

  bool filled() const { return filled_; }

 private:
  HANDLE file_;
  bool filled_;
};

// A record larger than the room left on the volume is cut back to where it began, with the
// notice, and the next one, once there is room, follows the earlier records whole. The
// volume is a small drive that the test's runner gives (full_volume_win.py).
TEST_F(LogWriterTest, ARecordOnAFullVolumeIsCutBackAndTheNextOneFollowsWhole) {
  const char* volume = std::getenv("ORVANE_FULL_VOLUME");
  if (!volume) GTEST_SKIP() << "no small volume given in ORVANE_FULL_VOLUME";
  const fs::path log = fs::path(volume) / "full.log";
  WriteFileBytes(log, "earlier\r\n");
  {
    const Ballast ballast(fs::path(volume) / "ballast", 8192);
    ASSERT_TRUE(ballast.filled()) << "the volume could not be filled";
    const std::u16string large(64 << 10, u'x');
    BalloonRecorder::shown().clear();
    WriteTraceRecord(log.u16string(), FindTraceEntry(kMethod)->header, large.c_str(),
                     TrayTarget{Window(), Icon()});
    EXPECT_EQ(BalloonRecorder::shown().size(), 1u) << "the notice was not shown once";
    EXPECT_EQ(FileBytes(log), "earlier\r\n") << "the torn record stayed";
  }
  BalloonRecorder::shown().clear();
  Write(log.u16string());
  EXPECT_TRUE(BalloonRecorder::shown().empty());
  EXPECT_TRUE(FileBytes(log) == "earlier\r\n" + Record()) << FileBytes(log).size() << " bytes";
  fs::remove(log);
}

}  // namespace
}  // namespace orvane::testing
