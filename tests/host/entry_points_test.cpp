// The library's four exports, as the platform calls them before and around any object.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "component_fixture.h"
#include "expected_tables.h"
#include "unicode/utf.h"

namespace orvane::host::testing {
namespace {

// Supplies the shared library but no object, so a test that fills a slot through GetClassObject
// must empty it again with DestroyObject.
class EntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TheLibrary().IsOpen()) << TheLibrary().Error(); }
  const AddinLibrary& library() const { return TheLibrary(); }
};

TEST_F(EntryPointsTest, ClassNamesListTheOneClassAndStayTheSame) {
  const WideChar* names = library().GetClassNames();
  ASSERT_NE(names, nullptr);
  // The copy runs to the first zero unit, so a second class name joined on by a separator would
  // make it longer and fail.
  EXPECT_EQ(std::u16string(names), kClassName);
  // Compares addresses, not text: an equal list in a new buffer would fail.
  EXPECT_EQ(library().GetClassNames(), names) << "the list is the library's, not a new copy";
}

TEST_F(EntryPointsTest, PlatformCapabilitiesAreAnsweredWithOneWhateverTheyAre) {
  for (int capabilities : {0, 1, 2, 3, -1, 100, INT_MAX, INT_MIN}) {
    EXPECT_EQ(library().SetPlatformCapabilities(capabilities), 1) << capabilities;
  }
}

TEST_F(EntryPointsTest, AnyClassNameWithAnEmptySlotCreatesAnObject) {
  // The empty, unknown and lower-case names show that the name does not decide whether an object
  // is made.
  for (const std::u16string name : {u"COrvane", u"", u"NoSuchClass", u"corvane"}) {
    void* slot = nullptr;
    EXPECT_NE(library().GetClassObject(name.c_str(), &slot), 0) << ToUtf8(name);
    // Stops the test here, because DestroyObject answers -1 for an empty slot and the checks below
    // would only repeat the failure.
    ASSERT_NE(slot, nullptr) << ToUtf8(name);
    EXPECT_EQ(library().DestroyObject(&slot), 0);
    EXPECT_EQ(slot, nullptr) << "DestroyObject clears the slot";
  }
}

TEST_F(EntryPointsTest, AnOccupiedSlotKeepsItsObject) {
  void* slot = nullptr;
  ASSERT_NE(library().GetClassObject(kClassName.data(), &slot), 0);
  void* const first = slot;
  // The slot still holds `first`, so the call must answer 0 and write nothing; overwriting the
  // slot would lose the only pointer the host has for destroying that object.
  EXPECT_EQ(library().GetClassObject(kClassName.data(), &slot), 0);
  EXPECT_EQ(slot, first);
  // The object is still the same working object.
  EXPECT_EQ(AddinObject(slot).GetInfo(), kInfoVersion);
  EXPECT_EQ(library().DestroyObject(&slot), 0);
}

TEST_F(EntryPointsTest, DestroyingAnEmptySlotFailsEveryTime) {
  void* slot = nullptr;
  EXPECT_EQ(library().DestroyObject(&slot), -1);
  EXPECT_EQ(library().DestroyObject(&slot), -1);
  ASSERT_NE(library().GetClassObject(kClassName.data(), &slot), 0);
  EXPECT_EQ(library().DestroyObject(&slot), 0);
  // The earlier success must have cleared the slot, or this call would be handed a pointer to an
  // object already destroyed.
  EXPECT_EQ(library().DestroyObject(&slot), -1) << "a destroyed object's slot is empty";
}

TEST_F(EntryPointsTest, ObjectsAreIndependent) {
  Session first(library());
  Session second(library());
  ASSERT_TRUE(first.IsOpen() && second.IsOpen());
  EXPECT_NE(first.object().pointer(), second.object().pointer());
  ASSERT_TRUE(first.Attach() && second.Attach());
  Variant on = BoolVariant(true);
  // Property 1 is Logging in kProperties. It is switched on in the first object only, so the
  // second must still report its initial false.
  ASSERT_TRUE(first.object().SetPropVal(1, &on));
  Variant value = EmptyVariant();
  ASSERT_TRUE(second.object().GetPropVal(1, &value));
  // The type is checked as well, since bVal has a meaning only in a record marked kBool.
  EXPECT_EQ(value.vt, kBool);
  EXPECT_FALSE(value.value.bVal) << "a property set on one object shows on another";
}

// The platform binds the exports by name; the ordinals are part of the published table.
TEST_F(EntryPointsTest, WindowsExportTableHoldsExactlyTheFourNamesWithTheirOrdinals) {
  const auto exports = library().module().NamedExports();
  if (!exports) GTEST_SKIP() << "this platform's libraries carry no ordinals";
  // Listed in name order, to match the sort below; the order in which the module reports its
  // exports therefore does not matter.
  const std::vector<NamedExport> expected = {{"DestroyObject", 1},
                                             {"GetClassNames", 2},
                                             {"GetClassObject", 3},
                                             {"SetPlatformCapabilities", 4}};
  std::vector<NamedExport> actual = *exports;
  std::sort(actual.begin(), actual.end(),
            [](const NamedExport& a, const NamedExport& b) { return a.name < b.name; });
  // Catches a missing or extra export, and keeps the loop from indexing past the end of `actual`.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].ordinal, expected[i].ordinal) << actual[i].name;
  }
}

}  // namespace
}  // namespace orvane::host::testing
