// The Windows conversion is the reference for the expected bytes: these tests check the
// table the other tests use against the system's own, under the code page they assume.
#include <windows.h>

#include "windows1251.h"

namespace orvane::testing {
namespace {

TEST(SystemCodePage, IsWindows1251ForTheseTests) {
  ASSERT_EQ(GetACP(), 1251u) << "run under Wine with LC_ALL=ru_RU.UTF-8";
}

TEST(SystemCodePage, TheExpectedTableMatchesTheSystemConversion) {
  for (unsigned index = 0; index < 128; ++index) {
    const char byte = static_cast<char>(kUpperHalfFirstByte + index);
    WCHAR character = 0;
    ASSERT_EQ(MultiByteToWideChar(1251, 0, &byte, 1, &character, 1), 1);
    // Windows reads the unassigned byte as the C1 control of the same number.
    const char16_t expected = kWindows1251UpperHalf[index] == kUnassigned
                                  ? static_cast<char16_t>(kUpperHalfFirstByte + index)
                                  : kWindows1251UpperHalf[index];
    EXPECT_EQ(character, expected) << "byte 0x" << std::hex << (kUpperHalfFirstByte + index);
  }
}

}  // namespace
}  // namespace orvane::testing
