// The long form of Windows paths, which the tool's file calls take on Windows at any length.
#include <gtest/gtest.h>

#include <string>

#include "unicode/utf.h"
#include "unicode/windows_path.h"

namespace orvane::host {
namespace {

TEST(LongPathFormTest, AbsolutePathsTakeItResolvedOthersStayAsGiven) {
  const struct {
    const char* given;
    const char* taken;
  } cases[] = {
      {R"(C:\Temp\kkt.log)", R"(\\?\C:\Temp\kkt.log)"},
      {"c:/Temp/Логи кассы/kkt.log", R"(\\?\c:\Temp\Логи кассы\kkt.log)"},
      {R"(C:\Temp\.\old\..\\kkt.log)", R"(\\?\C:\Temp\kkt.log)"},
      {R"(C:\..\..\kkt.log)", R"(\\?\C:\kkt.log)"},
      {R"(C:\)", R"(\\?\C:\)"},
      {R"(\\server\share\logs\..\kkt.log)", R"(\\?\UNC\server\share\kkt.log)"},
      {R"(//server/share/kkt.log)", R"(\\?\UNC\server\share\kkt.log)"},
      {R"(\\server\share\..\..\kkt.log)", R"(\\?\UNC\server\share\kkt.log)"},
      // Not absolute, a device's, long already, or a share without its name: as given.
      {R"(\\server)", R"(\\server)"},
      {R"(\\?\C:\Temp\..\kkt.log)", R"(\\?\C:\Temp\..\kkt.log)"},
      {R"(\\.\pipe\log)", R"(\\.\pipe\log)"},
      {R"(kkt.log)", R"(kkt.log)"},
      {R"(..\logs\kkt.log)", R"(..\logs\kkt.log)"},
      {R"(C:kkt.log)", R"(C:kkt.log)"},
      {R"(\Temp\kkt.log)", R"(\Temp\kkt.log)"},
      {"/tmp/kkt.log", "/tmp/kkt.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(LongPathForm(FromUtf8(c.given))), c.taken) << c.given;
  }
}

}  // namespace
}  // namespace orvane::host
