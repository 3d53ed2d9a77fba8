// SetParameters through both slots: a property named in either language takes its new
// value; an unknown or non-string name stores nothing. The flags take the first byte of
// the value whatever its type; the strings take only a wide string.
#include <vector>

#include "driver_harness.h"
#include "registry/registry.h"

namespace orvane::testing {
namespace {

struct PropertyName {
  long number;
  WideString name;
};

const std::vector<PropertyName> kNames = {
    {kPropEquipmentType, u"EquipmentType"}, {kPropEquipmentType, u"ТипОборудования"},
    {kPropLogging, u"Logging"},             {kPropLogging, u"Логирование"},
    {kPropOutputToConsole, u"OutputToConsole"}, {kPropOutputToConsole, u"ВыводитьВКонсоль"},
    {kPropLoggingFile, u"LoggingFile"},     {kPropLoggingFile, u"ФайлЛога"},
};

// A flag value: type code and the bytes of the value area that matter.
struct FlagValue {
  const char* name;
  uint16_t vt;
  int16_t shortValue;  // written at the start of the value area
  bool stored;
};

const FlagValue kFlagValues[] = {
    {"BoolTrue", VTYPE_BOOL, 1, true},
    {"BoolFalse", VTYPE_BOOL, 0, false},
    {"ShortOne", VTYPE_I2, 1, true},
    {"Short256LowByteZero", VTYPE_I2, 256, false},
    {"ByteOne", VTYPE_UI1, 1, true},
    {"EmptyZero", VTYPE_EMPTY, 0, false},
};

bool& FlagOf(COrvane& driver, long number) {
  return number == kPropLogging ? driver.logging : driver.outputToConsole;
}
WideString TextOf(const COrvane& driver, long number) {
  return number == kPropEquipmentType ? driver.equipmentType : driver.loggingFile.path();
}
void SetTextOf(COrvane& driver, long number, const WideString& text) {
  if (number == kPropEquipmentType) {
    driver.equipmentType = text;
  } else {
    driver.loggingFile = text;
  }
}
bool IsFlag(long number) { return number == kPropLogging || number == kPropOutputToConsole; }

class SetParametersTest : public DriverTest {
 protected:
  // Calls SetParameters with frame, expecting the slot's success and result.
  void Set(Slot slot, CallFrame& frame) {
    const tVariant resultBefore = frame.result;
    ASSERT_TRUE(Call(driver, slot, kSetParameters, frame));
    if (slot == Slot::kFunc) {
      EXPECT_EQ(frame.result.vt, VTYPE_BOOL);
      EXPECT_TRUE(frame.result.bVal);
    } else {
      EXPECT_TRUE(SameBytes(frame.result, resultBefore)) << "the procedure slot has no result";
    }
  }
};

TEST_F(SetParametersTest, FlagTakesTheFirstByteOfAnyValue) {
  for (Slot slot : {Slot::kProc, Slot::kFunc}) {
    for (const PropertyName& property : kNames) {
      if (!IsFlag(property.number)) continue;
      for (const FlagValue& value : kFlagValues) {
        SCOPED_TRACE(std::string(SlotName(slot)) + " " + value.name);
        FlagOf(driver, property.number) = !value.stored;
        const DriverState before(driver);
        WideString name = property.name;
        CallFrame frame;
        frame.SetString(0, name.data());
        frame.params[1].shortVal = value.shortValue;
        frame.params[1].vt = value.vt;
        Set(slot, frame);
        EXPECT_EQ(FlagOf(driver, property.number), value.stored);
        FlagOf(driver, property.number) = !value.stored;
        EXPECT_TRUE(DriverState(driver) == before) << "only the named property changes";
      }
    }
  }
}

TEST_F(SetParametersTest, TextTakesAWideStringWholeAndNothingElse) {
  for (Slot slot : {Slot::kProc, Slot::kFunc}) {
    for (const PropertyName& property : kNames) {
      if (IsFlag(property.number)) continue;
      SCOPED_TRACE(SlotName(slot));
      SetTextOf(driver, property.number, u"before");
      const DriverState before(driver);
      WideString name = property.name;
      WCHAR_T text[] = u"C:\\Журнал\\kkt.log";

      CallFrame notText;
      notText.SetString(0, name.data());
      notText.params[1].bVal = true;
      notText.params[1].vt = VTYPE_BOOL;
      Set(slot, notText);
      EXPECT_TRUE(DriverState(driver) == before) << "a flag value is refused";

      CallFrame frame;
      frame.SetString(0, name.data());
      frame.SetString(1, text);
      frame.params[1].wstrLen = 2;  // the text runs to its terminator, not to the length
      Set(slot, frame);
      EXPECT_TRUE(TextOf(driver, property.number) == u"C:\\Журнал\\kkt.log");
      SetTextOf(driver, property.number, u"before");
      EXPECT_TRUE(DriverState(driver) == before) << "only the named property changes";
    }
  }
}

TEST_F(SetParametersTest, UnknownNameStoresNothingButSucceeds) {
  // Near misses of real names: case, a prefix, a trailing space.
  for (WideString name : {WideString(u"logging"), WideString(u"Log"), WideString(u"Logging "),
                          WideString(u"ЛОГИРОВАНИЕ"), WideString(u"")}) {
    for (Slot slot : {Slot::kProc, Slot::kFunc}) {
      const DriverState before(driver);
      CallFrame frame;
      frame.SetString(0, name.data());
      frame.params[1].bVal = true;
      frame.params[1].vt = VTYPE_BOOL;
      Set(slot, frame);
      EXPECT_TRUE(DriverState(driver) == before);
    }
  }
}

TEST_F(SetParametersTest, NonStringNameFailsOnlyAsAFunction) {
  // A name that is not a wide string, even with a valid name's pointer in the value area.
  WCHAR_T logging[] = u"Logging";
  for (uint16_t vt : {uint16_t(VTYPE_EMPTY), uint16_t(VTYPE_I2), uint16_t(VTYPE_BOOL)}) {
    const DriverState before(driver);
    CallFrame frame;
    frame.SetString(0, logging);
    frame.params[0].vt = vt;
    frame.params[1].bVal = true;
    frame.params[1].vt = VTYPE_BOOL;
    const CallFrame entry = frame;

    EXPECT_TRUE(Call(driver, Slot::kProc, kSetParameters, frame));
    EXPECT_FALSE(Call(driver, Slot::kFunc, kSetParameters, frame));
    EXPECT_TRUE(SameBytes(frame.result, entry.result)) << "the result stays as it came";
    EXPECT_TRUE(DriverState(driver) == before) << "nothing is stored";
  }
}

}  // namespace
}  // namespace orvane::testing
