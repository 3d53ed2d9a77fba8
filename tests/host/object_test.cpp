// A component object's start-up, extension name, locale and destruction through each of its
// interface tables.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "component_fixture.h"
#include "expected_tables.h"

namespace orvane::host::testing {
namespace {

TEST_F(NewObjectTest, InitAndSetMemManagerAcceptPointersAndRefuseNull) {
  EXPECT_FALSE(component().Init(nullptr));
  EXPECT_TRUE(component().Init(session_.connection().Interface()));
  EXPECT_FALSE(component().SetMemManager(nullptr));
  EXPECT_TRUE(component().SetMemManager(memory().Interface()));
  // A later null replaces the manager: strings are no longer handed over.
  EXPECT_FALSE(component().SetMemManager(nullptr));
  WideChar* name = nullptr;
  EXPECT_FALSE(component().RegisterExtensionAs(&name));
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(memory().Requests(), 0);
}

TEST_F(NewObjectTest, InfoIsTheSameBeforeAndAfterStartUpAndDone) {
  EXPECT_EQ(component().GetInfo(), kInfoVersion);
  ASSERT_TRUE(session_.Attach());
  EXPECT_EQ(component().GetInfo(), kInfoVersion);
  component().Done();
  EXPECT_EQ(component().GetInfo(), kInfoVersion);
}

TEST_F(NewObjectTest, ExtensionNameNeedsTheMemoryManager) {
  WideChar* const untouched = reinterpret_cast<WideChar*>(&session_);
  WideChar* name = untouched;
  EXPECT_FALSE(component().RegisterExtensionAs(&name));
  EXPECT_EQ(name, untouched) << "the slot is left as it was";
  ASSERT_TRUE(session_.Attach());
  name = nullptr;
  ASSERT_TRUE(component().RegisterExtensionAs(&name));
  EXPECT_EQ(Take(name), NameBlock(kExtensionName)) << "26 bytes: 12 characters and a zero";
}

TEST_F(ComponentTest, ExtensionNameRefusedByTheMemoryManagerIsAFailure) {
  memory().RefuseRequest(1);
  WideChar* name = nullptr;
  EXPECT_FALSE(component().RegisterExtensionAs(&name)) << "no name was handed over";
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(memory().Requests(), 1);
  // The next request is granted again.
  ASSERT_TRUE(component().RegisterExtensionAs(&name));
  EXPECT_EQ(Take(name), NameBlock(kExtensionName));
}

TEST_F(ComponentTest, DoneLeavesTheObjectWorking) {
  Variant on = BoolVariant(true);
  ASSERT_TRUE(component().SetPropVal(2, &on));
  component().Done();
  Variant value = EmptyVariant();
  ASSERT_TRUE(component().GetPropVal(2, &value));
  EXPECT_TRUE(value.value.bVal);
  EXPECT_EQ(component().GetNMethods(), kMethodCount);
}

// The locale slot, the only one of the third table besides its destructor. The locale it sets
// is the component's own: this program's C runtime (on Windows the msvcrt.dll the component
// uses too) keeps its locale, and names and values stay as they were.
TEST_F(ComponentTest, SetLocaleLeavesTheHostsLocaleNamesAndValuesAlone) {
  const std::string hostLocale = std::setlocale(LC_ALL, nullptr);
  for (const std::u16string locale :
       {u"Russian_Russia.1251", u"ru-RU", u"ru_RU", u"en_US", u"", u"no-such-locale"}) {
    component().SetLocale(locale.c_str());
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), hostLocale)
        << "after " << ::testing::PrintToString(locale);
    EXPECT_EQ(component().FindProp(u"ФайлЛога"), 3);
    EXPECT_EQ(Take(component().GetMethodName(0, 1)), NameBlock(u"Подключить"));
  }
}

// A host holding only one of the interfaces deletes the whole object through that table's
// deleting destructor; the sanitizers report a wrong adjustment or a leak.
class DeleteThroughTableTest : public ComponentTest,
                               public ::testing::WithParamInterface<Table> {};

TEST_P(DeleteThroughTableTest, FreesTheWholeObject) {
  Variant text = EmptyVariant();
  std::u16string path = u"C:\\журнал.log";
  text = StringVariant(path);
  ASSERT_TRUE(component().SetPropVal(3, &text)) << "the object owns a string to release";
  component().DeleteThrough(GetParam());
  session_.Forget();
}

INSTANTIATE_TEST_SUITE_P(EachTable, DeleteThroughTableTest,
                         ::testing::Values(Table::kInitDone, Table::kLanguageExtender,
                                           Table::kLocale),
                         [](const ::testing::TestParamInfo<Table>& info) {
                           switch (info.param) {
                             case Table::kInitDone:
                               return "InitDone";
                             case Table::kLanguageExtender:
                               return "LanguageExtender";
                             default:
                               return "Locale";
                           }
                         });

}  // namespace
}  // namespace orvane::host::testing
