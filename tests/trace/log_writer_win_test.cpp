// Failures that Windows shows for itself: a file another writer holds without sharing, and
// a file with the read-only attribute.
#include <windows.h>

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

}  // namespace
}  // namespace orvane::testing
