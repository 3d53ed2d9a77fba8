// Four processes append to a log on a small volume that the test keeps filling and giving
// room again (a drive of its own under Wine, which tests/trace/full_volume_win.py mounts and
// names in ORVANE_FULL_VOLUME). A record that the volume cut short is cut back under its
// writer's lock, so every record in the log is whole, once, each writer's in its order, and
// none is torn. Windows shows the notice in the notification area, where a test cannot count
// it, so which records were refused is not known here: only that they left no trace.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "log_census.h"
#include "log_writers.h"
#include "platform.h"

namespace orvane::reliability {
namespace {

constexpr int kWriters = 4;
constexpr int kRecordsEach = 12;
constexpr ULONGLONG kFillingMilliseconds = 4000;

// Fills the volume with the ballast file, then frees 1 to 6 MiB of it for a few
// milliseconds, over and over for the time given.
void KeepFillingAndEmptying(const std::wstring& ballast, ULONGLONG milliseconds) {
  const HANDLE file = CreateFileW(ballast.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                                  nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::mt19937 random(3);
  const std::string block(64 << 10, 'b');
  const ULONGLONG until = GetTickCount64() + milliseconds;
  while (GetTickCount64() < until) {
    LARGE_INTEGER end{};
    SetFilePointerEx(file, end, nullptr, FILE_END);
    DWORD written = 0;
    while (WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
           written == block.size()) {
    }
    Sleep(1 + random() % 5);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    size.QuadPart -= static_cast<LONGLONG>((1 + random() % 6) << 20);
    if (size.QuadPart < 0) size.QuadPart = 0;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    Sleep(2 + random() % 10);
  }
  CloseHandle(file);
}

TEST(LogFaultsTest, AVolumeThatFillsAndGetsRoomLeavesEveryRecordWholeOrOut) {
  const char* volume = std::getenv("ORVANE_FULL_VOLUME");
  if (!volume) GTEST_SKIP() << "no small volume given in ORVANE_FULL_VOLUME";
  const std::string log = std::string(volume) + "full.log";
  DeleteFileA(log.c_str());
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        kAppendRecordsFlag, log, std::to_string(writer), std::to_string(kRecordsEach)}));
    ASSERT_TRUE(writers.back()->Started()) << "writer " << writer;
  }
  const std::string ballast = std::string(volume) + "ballast";
  KeepFillingAndEmptying(std::wstring(ballast.begin(), ballast.end()), kFillingMilliseconds);
  for (int writer = 0; writer < kWriters; ++writer) {
    EXPECT_EQ(writers[static_cast<size_t>(writer)]->Wait(), 0) << "writer " << writer;
  }

  const LogCensus census = TakeCensus(log, {});
  std::printf("%d records written, %d found whole; %d torn, %d twice, %d out of order\n",
              kWriters * kRecordsEach, census.wholeInLog, census.torn, census.duplicated,
              census.outOfOrder);
  EXPECT_EQ(census.torn, 0);
  EXPECT_EQ(census.duplicated, 0);
  EXPECT_EQ(census.outOfOrder, 0);
  EXPECT_GT(census.wholeInLog, 0);
  EXPECT_LT(census.wholeInLog, kWriters * kRecordsEach) << "the volume refused no record";
  DeleteFileA(log.c_str());
}

}  // namespace
}  // namespace orvane::reliability
