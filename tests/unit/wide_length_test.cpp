// The length of a host string is found by scanning for its terminator, several units to a
// step. Every length around the step must come out exact, and no unit past the terminator
// may be read: each string sits in a heap block of exactly its size, so that the
// sanitizer build faults on a read beyond it.
#include <gtest/gtest.h>

#include <memory>

#include "component/wide.h"

namespace orvane::testing {
namespace {

TEST(ViewOf, FindsTheTerminatorWhereverItStands) {
  for (size_t length = 0; length <= 13; ++length) {
    const auto block = std::make_unique<WCHAR_T[]>(length + 1);
    for (size_t i = 0; i < length; ++i) block[i] = static_cast<WCHAR_T>(u'а' + i);
    block[length] = 0;
    const WideView text = ViewOf(block.get());
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(text.data(), block.get());
  }
}

TEST(ViewOf, StopsAtTheFirstZeroAndReadsNullAsEmpty) {
  const WCHAR_T cut[] = u"abcde\0fgh";
  EXPECT_EQ(ViewOf(cut), u"abcde");
  EXPECT_TRUE(ViewOf(nullptr).empty());
}

}  // namespace
}  // namespace orvane::testing
