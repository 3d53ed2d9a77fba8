// The library under test, loaded once from the path in ORVANE_LIBRARY, and fixtures that give
// each test a fresh component object in a host of its own.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "host/platform/addin.h"
#include "host/platform/session.h"
#include "host/platform/values.h"

namespace orvane::host::testing {

// The library named by ORVANE_LIBRARY, loaded for the whole run.
const AddinLibrary& TheLibrary();

// A block the component handed over: whether the host's memory manager granted it, its size
// in bytes, and the text up to its first zero unit.
struct HostBlock {
  bool fromHost;
  size_t bytes;
  std::u16string text;
  bool operator==(const HostBlock& other) const {
    return fromHost == other.fromHost && bytes == other.bytes && text == other.text;
  }
};
void PrintTo(const HostBlock& block, std::ostream* out);

// A host block holding `text` and its terminator and nothing else, as a name is handed over.
HostBlock NameBlock(std::u16string_view text);

// A new object from the factory, not yet given a connection or a memory manager.
class NewObjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Every block the host granted must be back by the end: the test frees what it was given,
  // so anything left is a block the component asked for and never handed over.
  void TearDown() override;

  AddinObject component() const { return session_.object(); }
  RecordingMemoryManager& memory() { return session_.memory(); }

  // Reads and frees a block the component returned; nothing for null. A block the host did
  // not grant is read, reported as such, and left alone.
  std::optional<HostBlock> Take(const WideChar* block);
  // Checks that a record carries exactly `text` as the component must hand a string over:
  // vt 22, wstrLen its length, in a host block of 2n + 2 bytes ending in a zero unit. The
  // block is freed and the record emptied either way.
  ::testing::AssertionResult TakeString(Variant& value, std::u16string_view text);

  Session session_{TheLibrary()};
};

// An object that has its connection and the recording memory manager, as after the
// platform's start-up calls.
class ComponentTest : public NewObjectTest {
 protected:
  void SetUp() override;
};

}  // namespace orvane::host::testing
