/*
 * Checks how text crosses between the component and its host in both directions. Outgoing text
 * goes into a block taken from the host's memory manager, here a recording one that can report
 * sizes and refuse requests, or through a plain copy into a caller's or a new buffer. Incoming
 * text is read back from a variant. Zeros inside the text, refused memory and counts that differ
 * from the source's length are the cases that matter.
 */
#include "component/host_value.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recording_memory.h"

namespace orvane {
namespace {

using testing::RecordingMemory;

TEST(SetVariantString, BlockHoldsTextTerminatorAndLength) {
  // The length is given because the literal alone would end at its inner zero. These 5 characters
  // need a block of 12 bytes.
  const WideString withZero(u"ab\0cd", 5);
  for (const WideView text : {WideView(u""), WideView(u"0.9a"), WideView(u"Эмулятор ККТ"),
                              WideView(withZero)}) {
    RecordingMemory memory;
    tVariant value{};
    ASSERT_TRUE(SetVariantString(&memory, text, &value));
    EXPECT_EQ(value.vt, VTYPE_PWSTR);
    EXPECT_EQ(value.wstrLen, text.size()) << "the length as held, not a scan for a zero";
    ASSERT_TRUE(memory.Owns(value.pwstrVal));
    EXPECT_EQ(memory.SizeOf(value.pwstrVal), 2 * text.size() + 2);
    EXPECT_EQ(WideView(value.pwstrVal, value.wstrLen), text);
    EXPECT_EQ(value.pwstrVal[text.size()], 0);
  }
}

TEST(SetVariantString, UndeliveredTextLeavesTheValueEmptyAndReportsIt) {
  RecordingMemory refusing;
  refusing.RefuseAll(true);
  for (IMemoryManager* manager : {static_cast<IMemoryManager*>(nullptr),
                                  static_cast<IMemoryManager*>(&refusing)}) {
    // The value starts as a filled string, so the checks pass only if a failed call clears it.
    tVariant value{};
    static WCHAR_T stale[] = u"stale";
    value.pwstrVal = stale;
    value.wstrLen = 5;
    value.vt = VTYPE_PWSTR;
    EXPECT_FALSE(SetVariantString(manager, u"text", &value));
    EXPECT_EQ(value.vt, VTYPE_EMPTY);
    EXPECT_EQ(value.pwstrVal, nullptr) << "must not point at memory the host did not allocate";
  }
  EXPECT_EQ(refusing.liveBlocks(), 0u);
}

TEST(CopyWideString, CopiesTheCountAskedForWithTheTerminatorFromTheZeroFill) {
  const WCHAR_T* source = u"RivuvuvidIRI";
  WCHAR_T block[16];
  // The fill makes each untouched unit read 0x5555, so the terminator at index 12 must have been
  // written.
  std::memset(block, 0x55, sizeof block);
  WCHAR_T* slot = block;
  EXPECT_EQ(CopyWideString(&slot, source, 13), 13u);
  EXPECT_EQ(WideView(block), u"RivuvuvidIRI");
  EXPECT_EQ(block[13], 0x5555) << "nothing beyond the count is touched";

  // A null slot asks the function for a buffer of its own, which the caller releases with
  // delete[].
  WCHAR_T* own = nullptr;
  EXPECT_EQ(CopyWideString(&own, source, 0), 13u) << "0 stands for the whole source and its terminator";
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(WideView(own), u"RivuvuvidIRI");
  delete[] own;
}

TEST(CopyWideString, ALargerCountNeverReadsPastTheSource) {
  WCHAR_T block[8];
  std::memset(block, 0x55, sizeof block);
  WCHAR_T* slot = block;
  const WCHAR_T source[] = u"ab";
  EXPECT_EQ(CopyWideString(&slot, source, 8), 8u);
  // The source has 3 units with its terminator; the rest of the 8 must be zeros, not the 0x55
  // fill.
  EXPECT_EQ(WideView(block, 8), WideView(u"ab\0\0\0\0\0\0", 8));
}

TEST(StringParameter, TextUpToTheTerminatorOrEmpty) {
  tVariant value{};
  WCHAR_T text[] = u"line\0tail";
  value.pwstrVal = text;
  // The length covers all 9 units, yet reading stops at the zero after "line".
  value.wstrLen = 9;
  value.vt = VTYPE_PWSTR;
  EXPECT_EQ(StringParameter(value), u"line");
  // The pointer still leads to text, so the empty result must come from the type.
  value.vt = VTYPE_I2;
  EXPECT_EQ(StringParameter(value), u"");
  value.vt = VTYPE_PWSTR;
  value.pwstrVal = nullptr;
  EXPECT_EQ(StringParameter(value), u"");
}

}  // namespace
}  // namespace orvane
