/*
 * Loads the library under test once and checks, around each test, the strings a component returns
 * and the blocks it leaves behind. SetUp stops a test that has no library or object to work on.
 * During the test, Take and TakeString measure and copy a block before freeing it. TearDown then
 * counts what the session's memory manager still has out.
 */
#include "component_fixture.h"

#include <cstdlib>

#include "unicode/utf.h"

namespace orvane::host::testing {

const AddinLibrary& TheLibrary() {
  // Built on the first call and shared by all later ones. An unset variable becomes an empty path,
  // because a std::string must not be built from null.
  static const AddinLibrary library([] {
    const char* path = std::getenv("ORVANE_LIBRARY");
    return std::string(path != nullptr ? path : "");
  }());
  return library;
}

void PrintTo(const HostBlock& block, std::ostream* out) {
  *out << (block.fromHost ? "host block of " : "foreign block of ") << block.bytes
       << " bytes holding \"" << ToUtf8(block.text) << "\"";
}

HostBlock NameBlock(std::u16string_view text) {
  return {true, (text.size() + 1) * sizeof(WideChar), std::u16string(text)};
}

void NewObjectTest::SetUp() {
  ASSERT_TRUE(TheLibrary().IsOpen()) << TheLibrary().Error()
                                     << " (ORVANE_LIBRARY names the library under test)";
  ASSERT_TRUE(session_.IsOpen()) << "GetClassObject made no object";
}

void NewObjectTest::TearDown() {
  // session_ is destroyed only after TearDown, so a block that a living object still holds counts
  // too.
  EXPECT_EQ(memory().LiveBlocks(), 0u) << "blocks granted by the host and never handed back";
}

std::optional<HostBlock> NewObjectTest::Take(const WideChar* block) {
  if (block == nullptr) return std::nullopt;
  if (!memory().Owns(block)) return HostBlock{false, 0, block};
  // The size has to be read first, since TakeString frees the block.
  const size_t bytes = memory().SizeOf(block);
  return HostBlock{true, bytes, memory().TakeString(block)};
}

::testing::AssertionResult NewObjectTest::TakeString(Variant& value, std::u16string_view text) {
  // ReleaseVariant empties the record, so the later checks read vt and wstrLen from this copy.
  const Variant seen = value;
  if (seen.vt != kWideString) {
    memory().ReleaseVariant(value);
    return ::testing::AssertionFailure() << "vt is " << seen.vt << ", not a string";
  }
  const WideChar* block = seen.value.str.pwstrVal;
  const bool fromHost = memory().Owns(block);
  const size_t bytes = memory().SizeOf(block);
  // Read no further than the block holds: one unit past the text, the terminator.
  const size_t units = bytes / sizeof(WideChar);
  const std::u16string held = fromHost ? std::u16string(block, units) : std::u16string();
  memory().ReleaseVariant(value);
  if (!fromHost) return ::testing::AssertionFailure() << "the string is not in a host block";
  if (seen.value.str.wstrLen != text.size()) {
    return ::testing::AssertionFailure() << "wstrLen is " << seen.value.str.wstrLen
                                         << ", the text has " << text.size() << " characters";
  }
  if (bytes != (text.size() + 1) * sizeof(WideChar)) {
    return ::testing::AssertionFailure() << "block of " << bytes << " bytes for "
                                         << text.size() << " characters";
  }
  // `held` includes the terminator: "ab" takes 6 bytes, so 3 units are compared.
  if (held != std::u16string(text) + u'\0') {
    return ::testing::AssertionFailure() << "block holds \"" << ToUtf8(held) << "\", expected \""
                                         << ToUtf8(text) << "\" and a terminator";
  }
  return ::testing::AssertionSuccess();
}

void ComponentTest::SetUp() {
  NewObjectTest::SetUp();
  // A failed ASSERT returns only from the base SetUp, so without this test Attach would run with
  // no object.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(session_.Attach()) << "Init or setMemManager refused a real pointer";
}

}  // namespace orvane::host::testing
