// The log writer's fixture: one record written to a path, with the notice recorded.
#pragma once

#include <algorithm>

#include "trace_fixture.h"

namespace orvane::testing {

class LogWriterTest : public ::testing::Test {
 protected:
  // A receipt record (method 18) with two lines of document.
  static constexpr long kMethod = 18;
  static constexpr WideView kDocument = u"Чек\nИтого";
  static std::string Record() {
    return std::string(FindTraceEntry(kMethod)->header) + "\r\n\xD7\xE5\xEA\r\n\xC8\xF2\xEE\xE3\xEE\r\n";
  }

  // The owner window and icon the notice must carry, as the component would pass them.
  static void* Window() { return reinterpret_cast<void*>(0x1010); }
  static void* Icon() { return reinterpret_cast<void*>(0x2020); }

  static void Write(const WideString& path) {
    WriteTraceRecord(path, FindTraceEntry(kMethod)->header, kDocument.data(),
                     TrayTarget{Window(), Icon()});
  }

  // A call that cannot store its record shows the log-access notice once, with the tray's
  // window and icon.
  static void ExpectRefused(const WideString& path, const char* why) {
    BalloonRecorder::shown().clear();
    Write(path);
    const std::vector<Balloon>& shown = BalloonRecorder::shown();
    ASSERT_EQ(shown.size(), 1u) << why;
    EXPECT_EQ(shown[0].text, kLogAccessNotice) << why;
    EXPECT_EQ(shown[0].window, Window()) << why;
    EXPECT_EQ(shown[0].icon, Icon()) << why;
  }

  static std::vector<fs::path> FolderEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  TempFolder folder_;
  BalloonRecorder balloons_;
};

}  // namespace orvane::testing
