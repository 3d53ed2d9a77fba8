// Which slot serves which number, and what each of the 21 methods leaves in the result
// and the parameters: for every number, on both slots, on a fresh, a connected and a
// disconnected component. A number a slot does not serve must change nothing at all.
#include <optional>
#include <vector>

#include "driver_harness.h"
#include "expected_documents.h"
#include "registry/registry.h"

namespace orvane::testing {
namespace {

// One expected value. `vt` decides which of the other two fields counts: `number` for the scalar
// types, `text` for VTYPE_PWSTR.
struct Value {
  uint16_t vt;
  int number;  // the byte, flag or integer of a scalar
  WideString text;
};

Value Byte(int byte) { return {VTYPE_UI1, byte, {}}; }
// No parameter, because the flags that the served calls hand out are all true, stored as 1.
Value Flag() { return {VTYPE_BOOL, 1, {}}; }
Value Short(int number) { return {VTYPE_I2, number, {}}; }
Value Text(WideString text) { return {VTYPE_PWSTR, 0, std::move(text)}; }

struct Output {
  int param;
  Value value;
};

// Parameter 0 on entry: the pattern, or a wide string (which methods 4, 5, 6 and 10 test for).
enum class Entry { kAny, kPattern, kString };

// What one served call must do. A call with no row here is expected to be refused, so the table
// also defines which numbers a slot must leave alone.
struct Served {
  Slot slot;
  long method;
  // kAny matches either kind of parameter 0. Methods that behave differently for a string have one
  // row for kPattern and one for kString.
  Entry entry;
  // A served call may still return false: kSetParameters through kFunc does so when parameter 0 is
  // not a string.
  bool returns;
  std::optional<Value> result;  // none: the result is left as it came
  std::vector<Output> outputs;  // string outputs in the order they are handed over
};

const std::vector<Served>& ServedCalls() {
  // Kept as a function static, so it is built on first use and lives until the program ends.
  // FindServed hands out pointers into it, which therefore stay valid.
  static const std::vector<Served> served = {
      {Slot::kProc, kDisconnect, Entry::kAny, true, {}, {}},
      {Slot::kProc,
       kGetDescription,
       Entry::kAny,
       true,
       {},
       {{0, Text(u"Эмулятор ККТ с передачей данных.")},
        {1, Text(u"Драйвер эмулятора ККТ.")},
        {2, Text(u"ККТ")},
        {3, Short(2004)},
        {4, Flag()},
        {5, Flag()},
        {6, Text(u"")}}},
      {Slot::kProc, kGetMoreActions, Entry::kPattern, true, {}, {}},
      {Slot::kProc, kGetMoreActions, Entry::kString, true, {},
       {{0, Text(ExpectedAdditionalActionsDocument())}}},
      {Slot::kProc, kGetParameters, Entry::kPattern, true, {}, {}},
      {Slot::kProc, kGetParameters, Entry::kString, true, {},
       {{0, Text(ExpectedSettingsDocument())}}},
      // The name on entry is in neither property table: nothing is stored.
      {Slot::kProc, kSetParameters, Entry::kAny, true, {}, {}},
      {Slot::kProc, kGetDriverDescription, Entry::kPattern, true, {}, {}},
      {Slot::kProc, kGetDriverDescription, Entry::kString, true, {},
       {{0, Text(ExpectedDriverDescriptionDocument())}}},

      {Slot::kFunc, kConnect, Entry::kAny, true, Flag(), {}},
      {Slot::kFunc, kGetVersion, Entry::kAny, true, Text(u"0.9a"), {}},
      {Slot::kFunc, kSetParameters, Entry::kPattern, false, {}, {}},
      {Slot::kFunc, kSetParameters, Entry::kString, true, Flag(), {}},
      {Slot::kFunc, kTestDevice, Entry::kAny, true, Flag(), {}},
      {Slot::kFunc, kGetInterfaceRevision, Entry::kAny, true, Short(2004), {}},
      {Slot::kFunc, kGetLineWidth, Entry::kAny, true, Flag(), {{1, Byte(55)}}},
      {Slot::kFunc, kGetDataKKT, Entry::kAny, true, Flag(), {{1, Text(ExpectedKktDataDocument())}}},
      {Slot::kFunc,
       kGetCurrentStatus,
       Entry::kAny,
       true,
       Flag(),
       {{4, Text(ExpectedStatusDocument())}, {1, Byte(1)}, {2, Byte(1)}, {3, Byte(1)}}},
      {Slot::kFunc, kOperationFN, Entry::kAny, true, Flag(), {}},
      {Slot::kFunc, kOpenShift, Entry::kAny, true, Flag(), {{3, Byte(1)}, {4, Byte(1)}}},
      {Slot::kFunc, kCloseShift, Entry::kAny, true, Flag(), {{3, Byte(1)}, {4, Byte(1)}}},
      {Slot::kFunc, kPrintCheckDepositExcavation, Entry::kAny, true, Flag(), {}},
      {Slot::kFunc, kCheckFiscalization, Entry::kAny, true, Flag(),
       {{3, Byte(1)}, {4, Byte(1)}, {5, Flag()}}},
      {Slot::kFunc, kPrintTextDocument, Entry::kAny, true, Flag(), {}},
      {Slot::kFunc, kCorrectionCheckFiscalization, Entry::kAny, true, Flag(),
       {{2, Byte(1)}, {3, Byte(1)}, {4, Flag()}}},
  };
  return served;
}

// Returns null when the slot does not serve the method, which the slot test takes as the order to
// check that nothing changed.
const Served* FindServed(Slot slot, long method, Entry entry) {
  for (const Served& s : ServedCalls()) {
    if (s.slot == slot && s.method == method && (s.entry == Entry::kAny || s.entry == entry)) {
      return &s;
    }
  }
  return nullptr;
}

// Gives 25 numbers: 0 to 22 without gaps, plus one negative and one far above. They must stay
// distinct, because the number becomes part of a test name.
std::vector<long> AllNumbers() {
  std::vector<long> numbers = {-1, 1000};
  for (long n = 0; n <= 22; ++n) numbers.push_back(n);
  return numbers;
}

WCHAR_T kUnknownName[] = u"NoSuchProperty";

// Only kString changes the frame; kPattern and kAny both leave it as CallFrame builds it.
CallFrame EntryFrame(Entry entry) {
  CallFrame frame;
  if (entry == Entry::kString) frame.SetString(0, kUnknownName);
  return frame;
}

// What the host finds in one value after the call; a string must be a host block.
void ExpectValue(const RecordingMemory& memory, const tVariant& actual, const Value& expected) {
  // The type is checked first and fatally, because the switch reads the union member that the
  // expected type names. A fatal failure here leaves only this helper; the calling test goes on.
  ASSERT_EQ(actual.vt, expected.vt);
  switch (expected.vt) {
    case VTYPE_UI1:
      EXPECT_EQ(actual.ui8Val, expected.number);
      break;
    case VTYPE_BOOL:
      // Read as a raw byte so that exactly 1 is required. Read as a bool, another nonzero byte
      // might also pass for true.
      EXPECT_EQ(reinterpret_cast<const unsigned char&>(actual.bVal), expected.number);
      break;
    case VTYPE_I2:
      EXPECT_EQ(actual.shortVal, expected.number);
      break;
    case VTYPE_PWSTR:
      // Fatal, so that the size and the characters are read only from a block the recording memory
      // knows.
      ASSERT_TRUE(memory.Owns(actual.pwstrVal)) << "a string the host's memory manager gave";
      EXPECT_EQ(actual.wstrLen, expected.text.size());
      // Two bytes per character and two for the terminator: "ККТ" needs 2 × 3 + 2 = 8 bytes, and
      // an empty string still needs a block of 2.
      EXPECT_EQ(memory.SizeOf(actual.pwstrVal), 2 * expected.text.size() + 2);
      // One character more than the length is compared, so the terminating zero is checked too.
      EXPECT_TRUE(WideView(actual.pwstrVal, expected.text.size() + 1) ==
                  WideView(expected.text.c_str(), expected.text.size() + 1));
      break;
  }
}

// The number of host blocks the call should ask for. An empty string counts as well:
// kGetDescription has texts in parameters 0, 1, 2 and 6, the last one empty, which makes 4.
size_t StringOutputs(const Served& s) {
  size_t count = s.result && s.result->vt == VTYPE_PWSTR ? 1 : 0;
  for (const Output& o : s.outputs) count += o.value.vt == VTYPE_PWSTR;
  return count;
}

// Everything not named as an output keeps its bytes.
void ExpectOnlyOutputsWritten(const CallFrame& before, const CallFrame& after, const Served& s) {
  // A result that is expected has already been checked by ExpectValue, so the bytes are compared
  // only when none is.
  if (!s.result) {
    EXPECT_TRUE(SameBytes(before.result, after.result)) << "result touched";
  }
  for (int p = 0; p < kFrameParams; ++p) {
    bool isOutput = false;
    for (const Output& o : s.outputs) isOutput = isOutput || o.param == p;
    if (!isOutput) {
      EXPECT_TRUE(SameBytes(before.params[p], after.params[p])) << "parameter " << p;
    }
  }
}

// The calls made on the component before the tested one. kDisconnected means connected first and
// then disconnected. SlotCaseName uses the values as indexes into its names, so the order of both
// lists must agree.
enum class History { kFresh, kConnected, kDisconnected };

struct SlotCase {
  Slot slot;
  long method;
  Entry entry;
  History history;
};

// The full product: 3 histories × 2 slots × 25 numbers × 2 entries = 300 cases, most of them calls
// that must be refused.
std::vector<SlotCase> AllSlotCases() {
  std::vector<SlotCase> cases;
  for (History history : {History::kFresh, History::kConnected, History::kDisconnected})
    for (Slot slot : {Slot::kProc, Slot::kFunc})
      for (long method : AllNumbers())
        for (Entry entry : {Entry::kPattern, Entry::kString})
          cases.push_back({slot, method, entry, history});
  return cases;
}

std::string SlotCaseName(const SlotCase& c) {
  static const char* const kHistories[] = {"Fresh", "Connected", "Disconnected"};
  // A test name may not hold a minus sign, so -1 is written as "Minus1". History, slot, number and
  // entry together keep the names unique, which gtest requires.
  const std::string number = c.method < 0 ? "Minus" + std::to_string(-c.method)
                                          : std::to_string(c.method);
  return std::string(kHistories[static_cast<int>(c.history)]) + "_" + SlotName(c.slot) + "_" +
         number + (c.entry == Entry::kString ? "_StringFirst" : "_Pattern");
}

std::string CaseName(const ::testing::TestParamInfo<SlotCase>& info) {
  return SlotCaseName(info.param);
}

// Test listings name a case instead of dumping its bytes, padding included.
void PrintTo(const SlotCase& c, std::ostream* out) { *out << SlotCaseName(c); }

class SlotTableTest : public DriverTest, public ::testing::WithParamInterface<SlotCase> {
 protected:
  void SetUp() override {
    // The base part comes first, since the calls below already use `driver`. A fatal failure in
    // SetUp keeps the test body from running on a component in the wrong state.
    DriverTest::SetUp();
    if (GetParam().history == History::kFresh) return;
    CallFrame frame;
    ASSERT_TRUE(Call(driver, Slot::kFunc, kConnect, frame));
    if (GetParam().history == History::kDisconnected) {
      ASSERT_TRUE(Call(driver, Slot::kProc, kDisconnect, frame));
    }
  }
};

TEST_P(SlotTableTest, ServesExactlyItsMethodsWithTheirOutputs) {
  const SlotCase& c = GetParam();
  const CallFrame before = EntryFrame(c.entry);
  CallFrame after = before;
  // Taken after the history calls and just before the tested one, so it covers what this call
  // alone changes.
  const DriverState stateBefore(driver);
  const bool returned = Call(driver, c.slot, c.method, after);

  const Served* served = FindServed(c.slot, c.method, c.entry);
  if (!served) {
    EXPECT_FALSE(returned);
    EXPECT_TRUE(SameBytes(before.result, after.result)) << "result touched";
    for (int p = 0; p < kFrameParams; ++p) {
      EXPECT_TRUE(SameBytes(before.params[p], after.params[p])) << "parameter " << p;
    }
    EXPECT_TRUE(DriverState(driver) == stateBefore) << "a field changed";
    // Holds for the whole life of the component, history included: connecting and disconnecting
    // hand out no strings and so must not ask for a block either.
    EXPECT_EQ(memory.requests(), 0);
    return;
  }
  EXPECT_EQ(returned, served->returns);
  if (served->result) ExpectValue(memory, after.result, *served->result);
  for (const Output& o : served->outputs) {
    SCOPED_TRACE("parameter " + std::to_string(o.param));
    ExpectValue(memory, after.params[o.param], o.value);
  }
  ExpectOnlyOutputsWritten(before, after, *served);
  // More live blocks than strings would mean that one was allocated and never handed over.
  EXPECT_EQ(memory.liveBlocks(), StringOutputs(*served)) << "one host block per string";
}

INSTANTIATE_TEST_SUITE_P(Driver, SlotTableTest, ::testing::ValuesIn(AllSlotCases()), CaseName);

// The host's memory manager refuses the k-th block of a call, for every k the call asks
// for, and is missing altogether: the string it owed stays empty and the call reports
// failure; every other output still arrives. A call owing no string is not affected.
void PrintTo(const Served& call, std::ostream* out) {
  *out << SlotName(call.slot) << " " << call.method;
}

class RefusedBlockTest : public ::testing::TestWithParam<Served> {};

// Checks one call in which the refused-th string (counting from 0) was not delivered;
// refused < 0: every string was.
void ExpectDeliveredExcept(const RecordingMemory& memory, const CallFrame& frame, const Served& s,
                           int refused, bool returned) {
  // One missing string is enough to make the call report failure, even where it would otherwise
  // return true.
  EXPECT_EQ(returned, refused < 0 && s.returns);
  int stringIndex = 0;
  auto check = [&](const tVariant& actual, const Value& expected) {
    // The index advances only on strings, the result first and then the outputs in table order, so
    // the rows must list strings in the order they are requested. For kGetDescription with
    // `refused` 2, parameters 0 and 1 arrive, parameter 2 is empty, and 3 to 6 still arrive.
    if (expected.vt == VTYPE_PWSTR && refused >= 0 && stringIndex++ == refused) {
      EXPECT_EQ(actual.vt, VTYPE_EMPTY);
      EXPECT_EQ(actual.pwstrVal, nullptr) << "points at nothing the host did not allocate";
    } else {
      ExpectValue(memory, actual, expected);
    }
  };
  if (s.result) check(frame.result, *s.result);
  for (const Output& o : s.outputs) {
    SCOPED_TRACE("parameter " + std::to_string(o.param));
    check(frame.params[o.param], o.value);
  }
}

TEST_P(RefusedBlockTest, EachRefusalLeavesOneStringEmptyAndFailsTheCall) {
  const Served& s = GetParam();
  // Rows valid for either entry are run with a string in parameter 0; the others need the entry
  // they were written for.
  const Entry entry = s.entry == Entry::kAny ? Entry::kString : s.entry;
  const int strings = static_cast<int>(StringOutputs(s));
  // k counts requests from 1, while ExpectDeliveredExcept counts strings from 0, hence k - 1
  // below. A call without strings skips the loop and passes.
  for (int k = 1; k <= strings; ++k) {
    SCOPED_TRACE("refusing request " + std::to_string(k));
    // A new memory and driver for each k let the request count start from zero. The memory is
    // declared first, so it outlives the driver that holds its address.
    RecordingMemory memory;
    COrvane driver;
    driver.setMemManager(&memory);
    memory.RefuseRequest(k);
    CallFrame frame = EntryFrame(entry);
    const bool returned = Call(driver, s.slot, s.method, frame);
    ExpectDeliveredExcept(memory, frame, s, k - 1, returned);
    // The full count shows that the call goes on after a refusal and does not ask again for the
    // refused block.
    EXPECT_EQ(memory.requests(), strings) << "one request per string, the refused one included";
    EXPECT_EQ(memory.liveBlocks(), static_cast<size_t>(strings - 1)) << "each block handed over";
  }
}

TEST_P(RefusedBlockTest, WithoutAMemoryManagerOnlyTheStringsAreMissing) {
  const Served& s = GetParam();
  const Entry entry = s.entry == Entry::kAny ? Entry::kString : s.entry;
  // setMemManager is deliberately not called, so there is nothing to allocate strings with.
  COrvane driver;
  CallFrame frame = EntryFrame(entry);
  const bool returned = Call(driver, s.slot, s.method, frame);
  EXPECT_EQ(returned, StringOutputs(s) == 0 && s.returns);
  // Only fills the parameter that ExpectValue takes. Strings are handled in the branch above it,
  // so the memory is never consulted.
  RecordingMemory unused;
  auto check = [&](const tVariant& actual, const Value& expected) {
    if (expected.vt == VTYPE_PWSTR) {
      EXPECT_EQ(actual.vt, VTYPE_EMPTY);
      EXPECT_EQ(actual.pwstrVal, nullptr);
    } else {
      ExpectValue(unused, actual, expected);
    }
  };
  if (s.result) check(frame.result, *s.result);
  for (const Output& o : s.outputs) check(frame.params[o.param], o.value);
}

INSTANTIATE_TEST_SUITE_P(Driver, RefusedBlockTest, ::testing::ValuesIn(ServedCalls()),
                         [](const auto& info) {
                           // The index is needed because slot and number can repeat:
                           // kGetMoreActions through kProc has two rows, and equal names are not
                           // allowed.
                           return std::string(SlotName(info.param.slot)) + "_" +
                                  std::to_string(info.param.method) + "_" +
                                  std::to_string(info.index);
                         });

}  // namespace
}  // namespace orvane::testing
