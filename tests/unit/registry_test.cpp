/*
 * Checks the component's registry against tables written out by hand here, then the reading and
 * writing of property values on a live object. The registry tests need no object: they turn a name
 * into a number, turn the number back into a name in either language, and ask for a method's
 * parameter count, result flag and defaults. The property tests pass a tVariant through
 * WriteProperty and ReadProperty and compare the object's fields, the variant's type and the
 * memory handed out. Strings that are read come from the object's memory manager, so one has to be
 * set before the first string read.
 */
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recording_memory.h"

namespace orvane {
namespace {

using testing::RecordingMemory;

// The number is what the Find functions return and the Name functions take; alias 0 selects the
// English name and alias 1 the Russian one.
struct Entry {
  long number;
  WideView english;
  WideView russian;
};

// A property added to the registry needs a row here, and the tests below that use 4 as the first
// number past the end must move on with it.
const Entry kProperties[] = {
    {0, u"EquipmentType", u"ТипОборудования"},
    {1, u"Logging", u"Логирование"},
    {2, u"OutputToConsole", u"ВыводитьВКонсоль"},
    {3, u"LoggingFile", u"ФайлЛога"},
};

struct MethodEntry {
  Entry names;
  long params;
  bool result;
};

// Numbers run from 0 to 20 without a gap, which is why 21 serves below as the first number that is
// no method.
const MethodEntry kMethods[] = {
    {{0, u"Connect", u"Подключить"}, 1, true},
    {{1, u"Disconnect", u"Отключить"}, 1, false},
    {{2, u"GetVersion", u"ПолучитьНомерВерсии"}, 0, true},
    {{3, u"GetDescription", u"ПолучитьОписание"}, 7, false},
    {{4, u"GetMoreActions", u"ПолучитьДополнительныеДействия"}, 1, false},
    {{5, u"GetParameters", u"ПолучитьПараметры"}, 1, false},
    {{6, u"SetParameters", u"УстановитьПараметр"}, 2, true},
    {{7, u"TestDevice", u"ТестУстройства"}, 2, true},
    {{8, u"GetError", u"ПолучитьОшибку"}, 0, false},
    {{9, u"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса"}, 0, true},
    {{10, u"GetDriverDescription", u"ПолучитьОписаниеДрайвера"}, 1, false},
    {{11, u"GetLineWidth", u"ПолучитьШиринуСтроки"}, 2, true},
    {{12, u"GetDataKKT", u"ПолучитьПараметрыККТ"}, 2, true},
    {{13, u"GetCurrentStatus", u"ПолучитьТекущееСостояние"}, 5, true},
    {{14, u"OperationFN", u"ОперацияФН"}, 3, true},
    {{15, u"OpenShift", u"ОткрытьСмену"}, 5, true},
    {{16, u"CloseShift", u"ЗакрытьСмену"}, 5, true},
    {{17, u"PrintCheckDepositExcavation", u"НапечататьЧекВнесенияВыемки"}, 3, true},
    {{18, u"CheckFiscalization", u"СформироватьЧек"}, 7, true},
    {{19, u"PrintTextDocument", u"НапечататьТекстовыйДокумент"}, 2, true},
    {{20, u"CorrectionCheckFiscalization", u"СформироватьЧекКоррекции"}, 6, true},
};

// Makes a terminated copy, since a view does not promise a terminator. The temporary lives until
// the end of the full expression, long enough for the call that takes its c_str().
WideString Z(WideView text) { return WideString(text); }

TEST(Registry, EveryEntryIsFoundByBothNamesAndNamedByBothAliases) {
  for (const Entry& p : kProperties) {
    EXPECT_EQ(FindPropertyNumber(Z(p.english).c_str()), p.number);
    EXPECT_EQ(FindPropertyNumber(Z(p.russian).c_str()), p.number);
    EXPECT_EQ(WideView(PropertyName(p.number, 0)), p.english);
    EXPECT_EQ(WideView(PropertyName(p.number, 1)), p.russian);
  }
  for (const MethodEntry& m : kMethods) {
    EXPECT_EQ(FindMethodNumber(Z(m.names.english).c_str()), m.names.number);
    EXPECT_EQ(FindMethodNumber(Z(m.names.russian).c_str()), m.names.number);
    EXPECT_EQ(WideView(MethodName(m.names.number, 0)), m.names.english);
    EXPECT_EQ(WideView(MethodName(m.names.number, 1)), m.names.russian);
    // Neither a count nor a flag tells which row failed, so the method's number is printed with
    // it.
    EXPECT_EQ(MethodParamCount(m.names.number), m.params) << m.names.number;
    EXPECT_EQ(MethodHasResult(m.names.number), m.result) << m.names.number;
  }
}

TEST(Registry, OnlyWholeExactNamesMatch) {
  // Near misses: wrong case, a prefix, a trailing space, an empty name, null. SetParameter is one
  // letter short of method 6's English name.
  const WCHAR_T* misses[] = {u"logging", u"Log", u"Logging ", u"", u"LOGGING", u"SetParameter",
                             u"connect", u"Подключить ", nullptr};
  for (const WCHAR_T* name : misses) {
    EXPECT_EQ(FindPropertyNumber(name), -1);
    EXPECT_EQ(FindMethodNumber(name), -1);
  }
  EXPECT_EQ(FindMethodNumber(u"CheckFiscalization"), 18) << "not taken for a prefix of 20";
}

TEST(Registry, OutOfRangeNumbersAndAliasesGiveNothing) {
  for (long number : {-1L, 4L, 21L, 1000L}) EXPECT_EQ(PropertyName(number, 1), nullptr);
  for (long alias : {-1L, 2L, 3L}) {
    EXPECT_EQ(PropertyName(0, alias), nullptr);
    EXPECT_EQ(MethodName(0, alias), nullptr);
  }
  // 4 is missing from this list because it is a valid method. A count of 0 does not by itself mark
  // a bad number: GetVersion has no parameters either.
  for (long number : {-1L, 21L, 22L}) {
    EXPECT_EQ(MethodName(number, 0), nullptr);
    EXPECT_EQ(MethodParamCount(number), 0);
    EXPECT_FALSE(MethodHasResult(number));
  }
}

TEST(Registry, OnlyTestDevicesFirstTwoParametersHaveADefault) {
  for (const MethodEntry& m : kMethods) {
    // The longest parameter list has 7 entries, indexes 0 to 6, so -1, 7 and 8 lie outside every
    // method's list.
    for (long param = -1; param <= 8; ++param) {
      tVariant value{};
      // A type other than empty is set first, so that finding VTYPE_EMPTY afterwards proves the
      // call wrote it even though it returned false.
      value.vt = VTYPE_I2;
      const bool expected = m.names.number == kTestDevice && (param == 0 || param == 1);
      EXPECT_EQ(MethodParamDefault(m.names.number, param, &value), expected);
      if (expected) {
        EXPECT_EQ(value.vt, VTYPE_PWSTR);
        EXPECT_EQ(value.wstrLen, 0u);
        EXPECT_EQ(WideView(value.pwstrVal), u"");
      } else {
        EXPECT_EQ(value.vt, VTYPE_EMPTY);
      }
    }
  }
}

// The object holds a pointer to the memory manager, so memory is declared first and thus destroyed
// last. Each test gets a fresh pair.
class PropertyTest : public ::testing::Test {
 protected:
  PropertyTest() { object.setMemManager(&memory); }
  RecordingMemory memory;
  COrvane object;
};

// The variant points at the caller's buffer without copying it, so the buffer must outlive the
// variant.
tVariant StringValue(WCHAR_T* text, uint32_t length) {
  tVariant value{};
  value.pwstrVal = text;
  value.wstrLen = length;
  value.vt = VTYPE_PWSTR;
  return value;
}

TEST_F(PropertyTest, ANewObjectHasEmptyStringsAndClearedFlags) {
  for (long number : {kPropEquipmentType, kPropLoggingFile}) {
    tVariant value{};
    ASSERT_TRUE(ReadProperty(object, number, &value));
    EXPECT_EQ(value.vt, VTYPE_PWSTR);
    EXPECT_EQ(value.wstrLen, 0u);
    // An empty string is still delivered as a block of its own: one 16-bit terminator, 2 bytes,
    // which wstrLen leaves out.
    EXPECT_EQ(memory.SizeOf(value.pwstrVal), 2u);
  }
  for (long number : {kPropLogging, kPropOutputToConsole}) {
    tVariant value{};
    ASSERT_TRUE(ReadProperty(object, number, &value));
    EXPECT_EQ(value.vt, VTYPE_BOOL);
    EXPECT_FALSE(value.bVal);
  }
}

TEST_F(PropertyTest, StringPropertiesTakeTheWholeTextUpToItsTerminator) {
  WCHAR_T path[] = u"C:\\Логи\\kkt.log";
  tVariant value = StringValue(path, 3);  // a stated length shorter than the text
  ASSERT_TRUE(WriteProperty(object, kPropLoggingFile, &value));
  EXPECT_EQ(object.loggingFile.path(), u"C:\\Логи\\kkt.log");

  tVariant read{};
  ASSERT_TRUE(ReadProperty(object, kPropLoggingFile, &read));
  EXPECT_EQ(WideView(read.pwstrVal, read.wstrLen), u"C:\\Логи\\kkt.log");
  // Changing the caller's buffer after the write would show through if the object had kept the
  // pointer.
  path[0] = u'D';
  EXPECT_EQ(object.loggingFile.path()[0], u'C') << "the object keeps its own copy";
}

TEST_F(PropertyTest, StringPropertiesRefuseOtherTypesAndNullText) {
  object.equipmentType = u"ККТ";
  tVariant boolean{};
  boolean.bVal = true;
  boolean.vt = VTYPE_BOOL;
  // The length of 4 is deliberate: the refusal must come from the null pointer, not from a length
  // of zero.
  tVariant nullText = StringValue(nullptr, 4);
  for (tVariant* value : {&boolean, &nullText}) {
    EXPECT_FALSE(WriteProperty(object, kPropEquipmentType, value));
    EXPECT_EQ(object.equipmentType, u"ККТ");
  }
}

// The number and the flag share storage in the variant. On a little-endian machine 256 is stored
// as the bytes 0 and 1, so its first byte gives false although the number is not zero; 7 gives
// true. The write succeeds for each type listed.
TEST_F(PropertyTest, FlagsTakeTheFirstByteWhateverTheType) {
  struct Case {
    uint16_t vt;
    int16_t number;
    bool expected;
  } cases[] = {
      {VTYPE_I2, 256, false}, {VTYPE_I2, 1, true}, {VTYPE_EMPTY, 0, false},
      {VTYPE_UI1, 7, true},   {VTYPE_BOOL, 1, true}, {VTYPE_PWSTR, 0x0100, false},
  };
  for (long number : {kPropLogging, kPropOutputToConsole}) {
    for (const Case& c : cases) {
      tVariant value{};
      value.shortVal = c.number;
      value.vt = c.vt;
      EXPECT_TRUE(WriteProperty(object, number, &value));
      const bool flag = number == kPropLogging ? object.logging : object.outputToConsole;
      EXPECT_EQ(flag, c.expected) << "vt " << c.vt << " value " << c.number;
    }
  }
}

TEST_F(PropertyTest, AFlagReadChangesOnlyTheTypeAndTheFirstByte) {
  object.outputToConsole = true;
  tVariant value;
  // The filler makes a stray write to any byte of the variant visible.
  std::memset(&value, 0xAB, sizeof value);
  tVariant expected;
  // Copied as bytes because plain assignment need not carry over padding, which the memcmp below
  // compares too.
  std::memcpy(&expected, &value, sizeof value);
  expected.bVal = true;
  expected.vt = VTYPE_BOOL;
  ASSERT_TRUE(ReadProperty(object, kPropOutputToConsole, &value));
  EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0);
}

TEST_F(PropertyTest, UndeliveredStringIsAFailedRead) {
  object.loggingFile = WideString(u"kkt.log");
  // From here on the manager refuses requests for memory, so the text exists in the object but
  // cannot be handed over.
  memory.RefuseAll(true);
  tVariant value{};
  EXPECT_FALSE(ReadProperty(object, kPropLoggingFile, &value));
  EXPECT_EQ(value.vt, VTYPE_EMPTY);
  COrvane withoutManager;
  EXPECT_FALSE(ReadProperty(withoutManager, kPropEquipmentType, &value));
  EXPECT_EQ(value.vt, VTYPE_EMPTY);
}

TEST_F(PropertyTest, NumbersOutsideTheTableChangeNothing) {
  for (long number : {-1L, 4L, 100L}) {
    tVariant value{};
    // The first byte is 1, so a write that reached either flag would turn it on and fail the last
    // check. The type must also survive the read: a bad number leaves the variant alone, whereas a
    // failed string read ends with it empty.
    value.vt = VTYPE_I2;
    value.shortVal = 1;
    EXPECT_FALSE(ReadProperty(object, number, &value));
    EXPECT_EQ(value.vt, VTYPE_I2);
    EXPECT_FALSE(WriteProperty(object, number, &value));
  }
  EXPECT_FALSE(object.logging || object.outputToConsole);
}

}  // namespace
}  // namespace orvane
