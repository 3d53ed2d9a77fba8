// The memory manager refusing the k-th block of a driver call, for every k the call asks for,
// through the library's call slots as the platform drives them: exactly one string is
// missing and its record empty, every other string arrives whole in a host block, the call
// reports the failure, and no block is left behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "component_fixture.h"

namespace orvane::host::testing {
namespace {

struct StringCall {
  const char* name;
  long method;
  long params;
  bool asFunction;
};

// Every call that hands strings over; the names, property values and the extension name are
// refused in turn by the host-level refusal test.
constexpr StringCall kStringCalls[] = {
    {"GetVersion", 2, 0, true},
    {"GetDescription", 3, 7, false},
    {"GetMoreActions", 4, 1, false},
    {"GetParameters", 5, 1, false},
    {"GetDriverDescription", 10, 1, false},
    {"GetDataKKT", 12, 2, true},
    {"GetCurrentStatus", 13, 5, true},
};

void PrintTo(const StringCall& call, std::ostream* out) { *out << call.name; }

// One call's records after it returned: the result first, then the parameters.
struct Outcome {
  bool returned;
  std::vector<Variant> records;
};

class RefusedCallTest : public ComponentTest, public ::testing::WithParamInterface<StringCall> {
 protected:
  // Every parameter comes holding the host's own string, as the platform passes one in.
  Outcome Call() {
    const StringCall& call = GetParam();
    ParameterArray params(call.params, memory());
    for (long i = 0; i < call.params; ++i) params[i] = StringVariant(input_);
    Variant result{};
    Outcome outcome;
    outcome.returned = call.asFunction
                           ? component().CallAsFunc(call.method, &result, params.data(), call.params)
                           : component().CallAsProc(call.method, params.data(), call.params);
    outcome.records.push_back(result);
    for (long i = 0; i < call.params; ++i) outcome.records.push_back(params[i]);
    // The records are copied; the parameter array must not free their blocks with it.
    for (long i = 0; i < call.params; ++i) params[i] = Variant{};
    return outcome;
  }

  bool HandedOver(const Variant& record) const {
    return record.vt == kWideString && record.value.str.pwstrVal != input_.data();
  }

  std::u16string input_ = u"host's text";
};

TEST_P(RefusedCallTest, EachRefusedBlockLeavesOneRecordEmptyAndFailsTheCall) {
  memory().RefuseRequest(0);
  Outcome granted = Call();
  const int requests = memory().Requests();
  ASSERT_GT(requests, 0) << "the call hands over no string";
  ASSERT_TRUE(granted.returned);
  // What each record held with every block granted: a string handed over, or another value.
  std::vector<bool> handedOver;
  std::vector<std::u16string> texts;
  std::vector<uint16_t> types;
  for (Variant& record : granted.records) {
    handedOver.push_back(HandedOver(record));
    texts.push_back(TextOf(record));
    types.push_back(record.vt);
    if (handedOver.back()) {
      ASSERT_TRUE(TakeString(record, texts.back()));
    }
  }

  for (int refused = 1; refused <= requests; ++refused) {
    SCOPED_TRACE("request " + std::to_string(refused) + " refused");
    memory().RefuseRequest(refused);
    Outcome outcome = Call();
    EXPECT_FALSE(outcome.returned);
    EXPECT_EQ(memory().Requests(), requests) << "the other strings are still handed over";
    int missing = 0;
    for (size_t i = 0; i < outcome.records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i) + " (0 is the result)");
      Variant& record = outcome.records[i];
      if (!handedOver[i]) {
        EXPECT_FALSE(HandedOver(record));
        EXPECT_EQ(record.vt, types[i]);
      } else if (HandedOver(record)) {
        EXPECT_TRUE(TakeString(record, texts[i]));
      } else {
        ++missing;
        EXPECT_EQ(record.vt, kEmpty);
        EXPECT_EQ(record.value.str.pwstrVal, nullptr) << "points at nothing the host did not allocate";
      }
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(memory().LiveBlocks(), 0u);
  }
}

TEST_P(RefusedCallTest, EveryBlockRefusedLeavesEveryStringRecordEmpty) {
  memory().RefuseAll(true);
  Outcome outcome = Call();
  EXPECT_FALSE(outcome.returned);
  for (const Variant& record : outcome.records) {
    EXPECT_FALSE(HandedOver(record));
    if (record.vt == kWideString) {
      EXPECT_EQ(record.value.str.pwstrVal, input_.data());
    }
  }
  EXPECT_EQ(memory().LiveBlocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedCallTest, ::testing::ValuesIn(kStringCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::host::testing
