// The four properties: found by either name, named in host blocks, read and written.
#include <gtest/gtest.h>

#include <cstring>

#include "component_fixture.h"
#include "expected_tables.h"
#include "unicode/utf.h"

namespace orvane::host::testing {
namespace {

// Second argument of GetPropName: 0 picks the English name and 1 the Russian one, and the
// component answers null for 2 and -1.
constexpr long kEnglish = 0;
constexpr long kRussian = 1;

TEST_F(ComponentTest, PropertiesAreFoundByBothNamesAndNamedInExactBlocks) {
  ASSERT_EQ(component().GetNProps(), kPropertyCount);
  for (long number = 0; number < kPropertyCount; ++number) {
    const ExpectedProperty& expected = kProperties[number];
    SCOPED_TRACE(ToUtf8(expected.english));
    // FindProp reads up to a terminator, which a string_view does not promise, so each name goes
    // in as a temporary u16string that lives until the call returns.
    EXPECT_EQ(component().FindProp(std::u16string(expected.english).c_str()), number);
    EXPECT_EQ(component().FindProp(std::u16string(expected.russian).c_str()), number);
    EXPECT_EQ(Take(component().GetPropName(number, kEnglish)), NameBlock(expected.english));
    EXPECT_EQ(Take(component().GetPropName(number, kRussian)), NameBlock(expected.russian));
    EXPECT_TRUE(component().IsPropReadable(number));
    EXPECT_TRUE(component().IsPropWritable(number));
  }
}

TEST_F(ComponentTest, OnlyWholeExactNamesAreFound) {
  // Each near miss breaks one rule: case in Latin and in Cyrillic, a prefix, a space at either
  // end, a character too many, no text, and a name that belongs to a method.
  for (const std::u16string name :
       {u"logging", u"LOGGING", u"Log", u"Logging ", u" Logging", u"LoggingFile2", u"логирование",
        u"Логирование ", u"", u"Connect"}) {
    EXPECT_EQ(component().FindProp(name.c_str()), -1) << ToUtf8(name);
  }
}

TEST_F(ComponentTest, NullPropertyNameIsNotFound) {
  EXPECT_EQ(component().FindProp(nullptr), -1);
}

TEST_F(ComponentTest, NamesOutsideTheTableAreNull) {
  struct Case {
    long number;
    long alias;
  };
  // One of the two numbers is valid in each case, so a null answer proves the check on the other:
  // {0, 2} has a good property and a bad alias, {4, 0} the reverse.
  for (const Case& c : {Case{0, 2}, Case{3, -1}, Case{4, 0}, Case{-1, 0}, Case{-1, 1}}) {
    EXPECT_EQ(component().GetPropName(c.number, c.alias), nullptr)
        << "number " << c.number << ", alias " << c.alias;
  }
  EXPECT_EQ(memory().Requests(), 0) << "nothing is asked of the memory manager for no name";
}

TEST_F(NewObjectTest, PropertyNamesNeedTheMemoryManager) {
  // Init succeeds, but no memory manager has been set. The numbers and aliases below are all
  // valid, so null here can come only from having nowhere to allocate the name.
  ASSERT_TRUE(component().Init(session_.connection().Interface()));
  for (long number = 0; number < kPropertyCount; ++number) {
    EXPECT_EQ(component().GetPropName(number, kEnglish), nullptr) << number;
    EXPECT_EQ(component().GetPropName(number, kRussian), nullptr) << number;
  }
}

TEST_F(ComponentTest, NoPropertyOutsideTheTableIsReadableOrWritable) {
  // 4 is the first number past the table and -1 the last before it, where an off-by-one bound
  // shows; 100 is far outside.
  for (long number : {4L, -1L, 100L}) {
    EXPECT_FALSE(component().IsPropReadable(number)) << number;
    EXPECT_FALSE(component().IsPropWritable(number)) << number;
  }
}

TEST_F(ComponentTest, NewObjectHasEmptyTextsAndFalseFlags) {
  for (long number = 0; number < kPropertyCount; ++number) {
    SCOPED_TRACE(ToUtf8(kProperties[number].english));
    Variant value = EmptyVariant();
    ASSERT_TRUE(component().GetPropVal(number, &value));
    if (kProperties[number].kind == ValueKind::kString) {
      EXPECT_TRUE(TakeString(value, u"")) << "an empty text is a 2-byte block";
    } else {
      EXPECT_EQ(value.vt, kBool);
      EXPECT_FALSE(value.value.bVal);
    }
  }
}

TEST_F(ComponentTest, TextsAreStoredAsGivenAndReadBackInFreshBlocks) {
  // Properties 0 and 3 hold texts; 1 and 2 are the flags.
  for (long number : {0L, 3L}) {
    for (const std::u16string_view given :
         {u"ККМ", u"/var/log/orvane.log", u"C:\\Журнал\\файл.txt", u""}) {
      SCOPED_TRACE(ToUtf8(given));
      std::u16string text(given);
      Variant value = StringVariant(text);
      ASSERT_TRUE(component().SetPropVal(number, &value));
      // Assigning the same length overwrites the buffer in place, so the record's pointer stays
      // valid but now leads to other text: had the component kept it, "ККМ" would read back as
      // "###".
      text.assign(text.size(), u'#');  // the component keeps a copy, not the host's buffer
      // The second read shows that the first one gave away a copy and left the stored text in
      // place.
      for (int read = 0; read < 2; ++read) {
        Variant result = EmptyVariant();
        ASSERT_TRUE(component().GetPropVal(number, &result));
        EXPECT_TRUE(TakeString(result, given));
      }
    }
  }
}

TEST_F(ComponentTest, TextIsTakenUpToItsTerminatorWhateverItsLengthSays) {
  std::u16string text = u"/tmp/orvane.log";
  Variant value = StringVariant(text);
  // The text has 15 characters. A component that trusted this length would store only "/tmp".
  value.value.str.wstrLen = 4;
  ASSERT_TRUE(component().SetPropVal(3, &value));
  Variant result = EmptyVariant();
  ASSERT_TRUE(component().GetPropVal(3, &result));
  EXPECT_TRUE(TakeString(result, text));
}

// A string property keeps its text when the new value is not a string it can read.
TEST_F(ComponentTest, TextPropertiesRefuseValuesThatAreNotStrings) {
  std::u16string kept = u"kept";
  for (long number : {0L, 3L}) {
    // A known text goes in first, so that a refusal which also clears or changes the property is
    // caught by the read at the end.
    Variant value = StringVariant(kept);
    ASSERT_TRUE(component().SetPropVal(number, &value));
    Variant notText[] = {BoolVariant(true), Int16Variant(5), EmptyVariant()};
    for (Variant& candidate : notText) {
      EXPECT_FALSE(component().SetPropVal(number, &candidate)) << "vt " << candidate.vt;
    }
    // The type code is right and only the pointer is null, so this reaches the check that the
    // three values above never get to.
    Variant nullText = StringVariant(kept);
    nullText.value.str.pwstrVal = nullptr;
    EXPECT_FALSE(component().SetPropVal(number, &nullText)) << "a null string is no text";
    Variant result = EmptyVariant();
    ASSERT_TRUE(component().GetPropVal(number, &result));
    EXPECT_TRUE(TakeString(result, u"kept"));
  }
}

// A flag takes the first byte of the value area, whatever the record's type code says.
struct FlagCase {
  // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* what;
  uint16_t vt;
  // Copied over the start of the value area in memory order: 1 becomes the bytes 01 00, and 256
  // becomes 00 01.
  uint16_t firstTwoBytes;
  bool expected;
};

// GoogleTest finds this by argument lookup; without it a failing case is printed as the raw bytes
// of the struct.
void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.what; }

class FlagPropertyTest : public ComponentTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagPropertyTest, TakesTheFirstByte) {
  const FlagCase& c = GetParam();
  for (long number : {1L, 2L}) {
    // The flag starts at the opposite value. Otherwise a SetPropVal that answers true and stores
    // nothing would pass whenever the flag already held the expected value.
    Variant opposite = BoolVariant(!c.expected);
    ASSERT_TRUE(component().SetPropVal(number, &opposite));
    Variant value = EmptyVariant();
    // The type code and the bytes are set apart from each other, which allows pairs no helper
    // builds, such as an empty record whose first byte is 0x7F and must still read as true.
    value.vt = c.vt;
    std::memcpy(value.value.bytes, &c.firstTwoBytes, sizeof c.firstTwoBytes);
    EXPECT_TRUE(component().SetPropVal(number, &value));
    Variant result = EmptyVariant();
    ASSERT_TRUE(component().GetPropVal(number, &result));
    EXPECT_EQ(result.vt, kBool);
    EXPECT_EQ(result.value.bVal, c.expected) << "property " << number;
  }
}

// x86 is little-endian: the 16-bit value 256 has a zero first byte.
INSTANTIATE_TEST_SUITE_P(Values, FlagPropertyTest,
                         ::testing::Values(FlagCase{"BoolTrue", kBool, 1, true},
                                           FlagCase{"BoolFalse", kBool, 0, false},
                                           FlagCase{"Int16Of256", kInt16, 256, false},
                                           FlagCase{"Int16Of1", kInt16, 1, true},
                                           FlagCase{"UInt8Of0", kUInt8, 0, false},
                                           FlagCase{"EmptyWithByteSet", kEmpty, 0x7F, true}),
                         [](const ::testing::TestParamInfo<FlagCase>& info) {
                           return info.param.what;
                         });

// Reading a flag writes its type code and first byte; the rest of the record is the host's.
TEST_F(ComponentTest, ReadingAFlagChangesOnlyTheTypeAndTheFirstByte) {
  Variant on = BoolVariant(true);
  ASSERT_TRUE(component().SetPropVal(2, &on));
  Variant value;
  // Filling the whole record, padding included, gives every byte a known value, so memcmp can show
  // a stray write anywhere in it.
  std::memset(&value, 0xA5, sizeof value);
  Variant expected = value;
  expected.vt = kBool;
  // True must be stored as exactly 1, not just as something nonzero: the value area goes from A5
  // A5 A5... to 01 A5 A5...
  expected.value.bytes[0] = 1;
  ASSERT_TRUE(component().GetPropVal(2, &value));
  EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0);
}

TEST_F(ComponentTest, PropertiesOutsideTheTableAreNeitherReadNorWritten) {
  for (long number : {4L, -1L}) {
    Variant value;
    std::memset(&value, 0x5A, sizeof value);
    const Variant before = value;
    EXPECT_FALSE(component().GetPropVal(number, &value)) << number;
    EXPECT_EQ(std::memcmp(&value, &before, sizeof value), 0) << "the record is left alone";
    Variant on = BoolVariant(true);
    EXPECT_FALSE(component().SetPropVal(number, &on)) << number;
  }
  // Looks for damage from the refused writes: a true stored through number 4 or -1 could have
  // landed in a neighbouring property, so all of them must still hold their initial values.
  for (long number = 0; number < kPropertyCount; ++number) {
    Variant value = EmptyVariant();
    ASSERT_TRUE(component().GetPropVal(number, &value));
    if (value.vt == kBool) {
      EXPECT_FALSE(value.value.bVal) << "property " << number;
    } else {
      EXPECT_TRUE(TakeString(value, u"")) << "property " << number;
    }
  }
}

// A text that cannot be handed over is not reported as read, and the record stays empty.
TEST_F(NewObjectTest, TextPropertiesCannotBeReadWithoutTheMemoryManager) {
  for (long number : {0L, 3L}) {
    // Both texts are still empty, yet the read has to fail: even an empty text needs a block for
    // its terminator.
    Variant value = EmptyVariant();
    EXPECT_FALSE(component().GetPropVal(number, &value)) << number;
    EXPECT_EQ(value.vt, kEmpty) << number;
  }
}

TEST_F(ComponentTest, TextPropertiesRefusedTheirBlockAreNotRead) {
  std::u16string text = u"C:\\orvane.log";
  Variant given = StringVariant(text);
  ASSERT_TRUE(component().SetPropVal(3, &given));
  // Refusal starts only after the text is stored, so the failure that follows belongs to the read
  // alone.
  memory().RefuseAll(true);
  Variant value = EmptyVariant();
  EXPECT_FALSE(component().GetPropVal(3, &value));
  // The type code must not say string here, or a host that frees the record by its type would act
  // on a pointer it was never given.
  EXPECT_EQ(value.vt, kEmpty);
  memory().RefuseAll(false);
  ASSERT_TRUE(component().GetPropVal(3, &value)) << "the text is still there";
  EXPECT_TRUE(TakeString(value, text));
}

}  // namespace
}  // namespace orvane::host::testing
