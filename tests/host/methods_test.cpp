// The 21 driver methods as the platform learns them: names, parameter counts, default
// values and results; and which call slot answers each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>

#include "component_fixture.h"
#include "expected_tables.h"
#include "unicode/utf.h"

namespace orvane::host::testing {
namespace {

constexpr long kEnglish = 0;
constexpr long kRussian = 1;
// Method numbers just outside the table, where every lookup has its "absent" answer.
constexpr long kOutside[] = {kMethodCount, -1, 1000};

bool HasDefault(long method, long param) {
  return std::any_of(std::begin(kDefaultedParams), std::end(kDefaultedParams),
                     [&](const DefaultedParam& d) { return d.method == method && d.param == param; });
}

TEST_F(ComponentTest, MethodsAreFoundByBothNamesAndNamedInExactBlocks) {
  ASSERT_EQ(component().GetNMethods(), kMethodCount);
  for (long number = 0; number < kMethodCount; ++number) {
    const ExpectedMethod& expected = kMethods[number];
    SCOPED_TRACE(ToUtf8(expected.english));
    EXPECT_EQ(component().FindMethod(std::u16string(expected.english).c_str()), number);
    EXPECT_EQ(component().FindMethod(std::u16string(expected.russian).c_str()), number);
    EXPECT_EQ(Take(component().GetMethodName(number, kEnglish)), NameBlock(expected.english));
    EXPECT_EQ(Take(component().GetMethodName(number, kRussian)), NameBlock(expected.russian));
  }
}

TEST_F(ComponentTest, MethodCountsAndResultsFollowTheTable) {
  for (long number = 0; number < kMethodCount; ++number) {
    EXPECT_EQ(component().GetNParams(number), kMethods[number].params) << number;
    EXPECT_EQ(component().HasRetVal(number), kMethods[number].hasResult) << number;
  }
  for (long number : kOutside) {
    EXPECT_EQ(component().GetNParams(number), 0) << number;
    EXPECT_FALSE(component().HasRetVal(number)) << number;
  }
}

TEST_F(ComponentTest, OnlyWholeExactMethodNamesAreFound) {
  for (const std::u16string name :
       {u"SetParameter", u"connect", u"CONNECT", u"Connect ", u"Con", u"подключить",
        u"CheckFiscalizatio", u"CheckFiscalizationX", u"", u"Logging"}) {
    EXPECT_EQ(component().FindMethod(name.c_str()), -1) << ToUtf8(name);
  }
  EXPECT_EQ(component().FindMethod(nullptr), -1);
}

TEST_F(ComponentTest, MethodNamesOutsideTheTableAreNull) {
  for (long number : kOutside) {
    EXPECT_EQ(component().GetMethodName(number, kEnglish), nullptr) << number;
  }
  EXPECT_EQ(component().GetMethodName(0, 2), nullptr);
  EXPECT_EQ(component().GetMethodName(0, -1), nullptr);
  EXPECT_EQ(memory().Requests(), 0);
}

TEST_F(NewObjectTest, MethodNamesNeedTheMemoryManager) {
  ASSERT_TRUE(component().Init(session_.connection().Interface()));
  for (long number = 0; number < kMethodCount; ++number) {
    EXPECT_EQ(component().GetMethodName(number, kEnglish), nullptr) << number;
    EXPECT_EQ(component().GetMethodName(number, kRussian), nullptr) << number;
  }
}

// Every parameter of every method, and one past the last: a default is the component's own
// constant empty string, never a host block; everything else is empty and answers false.
TEST_F(ComponentTest, DefaultValuesAreExactlyTestDevicesTwoEmptyStrings) {
  std::vector<long> methods;
  for (long number = 0; number < kMethodCount; ++number) methods.push_back(number);
  methods.insert(methods.end(), std::begin(kOutside), std::end(kOutside));
  for (long method : methods) {
    const long params = method >= 0 && method < kMethodCount ? kMethods[method].params : 1;
    for (long param = -1; param <= params; ++param) {
      SCOPED_TRACE("method " + std::to_string(method) + ", parameter " + std::to_string(param));
      Variant value = BoolVariant(true);
      const bool given = component().GetParamDefValue(method, param, &value);
      ASSERT_EQ(given, HasDefault(method, param));
      if (!given) {
        EXPECT_EQ(value.vt, kEmpty);
        continue;
      }
      ASSERT_EQ(value.vt, kWideString);
      EXPECT_EQ(value.value.str.wstrLen, 0u);
      ASSERT_NE(value.value.str.pwstrVal, nullptr);
      EXPECT_EQ(value.value.str.pwstrVal[0], u'\0');
      EXPECT_FALSE(memory().Owns(value.value.str.pwstrVal)) << "the host must not free it";
    }
  }
  EXPECT_EQ(memory().Requests(), 0);
}

// Each slot answers exactly the methods it serves, with a parameter array of exactly the
// method's count; every string left in a parameter or the result is in a host block.
class CallSlotTest : public ComponentTest, public ::testing::WithParamInterface<long> {
 protected:
  // Parameter 0 is an empty string wherever there is one: the document methods replace it,
  // SetParameters finds no property of that name and stores nothing.
  void Fill(ParameterArray& params) {
    if (params.size() > 0) params[0] = StringVariant(emptyName_);
  }
  void ExpectOnlyHostStrings(ParameterArray& params, Variant& result) {
    for (long i = 0; i < params.size(); ++i) {
      if (params[i].vt == kWideString && params[i].value.str.pwstrVal != emptyName_.data()) {
        EXPECT_TRUE(memory().Owns(params[i].value.str.pwstrVal)) << "parameter " << i;
      }
    }
    if (result.vt == kWideString) {
      EXPECT_TRUE(memory().Owns(result.value.str.pwstrVal)) << "the result";
    }
    memory().ReleaseVariant(result);
  }

  std::u16string emptyName_;
};

TEST_P(CallSlotTest, AnswersTheMethodsItServes) {
  const long method = GetParam();
  const Slots slots = method < kMethodCount && method >= 0 ? kMethods[method].slots : kNeither;
  const long count = component().GetNParams(method);
  {
    ParameterArray params(count, memory());
    Fill(params);
    Variant unused = EmptyVariant();
    EXPECT_EQ(component().CallAsProc(method, params.data(), count), (slots & kProc) != 0);
    ExpectOnlyHostStrings(params, unused);
  }
  {
    ParameterArray params(count, memory());
    Fill(params);
    Variant result = Int16Variant(-7);
    const bool served = (slots & kFunc) != 0;
    EXPECT_EQ(component().CallAsFunc(method, &result, params.data(), count), served);
    if (!served) {
      EXPECT_EQ(result.vt, kInt16) << "a method the slot does not serve leaves the result";
      EXPECT_EQ(result.value.shortVal, -7);
    }
    ExpectOnlyHostStrings(params, result);
  }
}

// A host that passes fewer records than the method takes gets false from either slot, and
// nothing is touched: not the records it passed, not the result, no property, no block, no
// log record. The array holds exactly the records passed, so a record too many is written
// or read outside it.
TEST_F(ComponentTest, ShortParameterArraysAreRefusedUntouched) {
  const std::string name = "orvane-short-" + std::to_string(std::random_device()()) + ".log";
  const std::filesystem::path log = std::filesystem::temp_directory_path() / name;
  std::u16string logPath = log.u16string();
  Variant path = StringVariant(logPath);
  Variant on = BoolVariant(true);
  ASSERT_TRUE(component().SetPropVal(component().FindProp(u"LoggingFile"), &path));
  ASSERT_TRUE(component().SetPropVal(component().FindProp(u"Logging"), &on));
  // Parameter 0 names a property, so that SetParameters would go on to read parameter 1.
  std::u16string property = u"Logging";
  const int requests = memory().Requests();

  for (long method = 0; method < kMethodCount; ++method) {
    for (long count = 0; count < kMethods[method].params; ++count) {
      for (const bool asProcedure : {true, false}) {
        SCOPED_TRACE(ToUtf8(kMethods[method].english) + ", " + std::to_string(count) +
                     (asProcedure ? " records, CallAsProc" : " records, CallAsFunc"));
        ParameterArray params(count, memory());
        for (long i = 0; i < count; ++i) params[i] = Int16Variant(-7);
        if (count > 0) params[0] = StringVariant(property);
        std::vector<Variant> before(params.data(), params.data() + count);
        Variant result = Int16Variant(-7);
        const Variant resultBefore = result;

        EXPECT_FALSE(asProcedure ? component().CallAsProc(method, params.data(), count)
                                 : component().CallAsFunc(method, &result, params.data(), count));
        EXPECT_EQ(std::memcmp(&result, &resultBefore, sizeof result), 0) << "the result changed";
        for (long i = 0; i < count; ++i) {
          EXPECT_EQ(std::memcmp(&params[i], &before[i], sizeof(Variant)), 0) << "parameter " << i;
        }
        for (long i = 0; i < count; ++i) params[i] = EmptyVariant();  // none is a host block
      }
    }
  }
  EXPECT_EQ(memory().Requests(), requests) << "a block was asked for";
  EXPECT_FALSE(std::filesystem::exists(log)) << "a record was logged";
  Variant logging = EmptyVariant();
  ASSERT_TRUE(component().GetPropVal(component().FindProp(u"Logging"), &logging));
  EXPECT_EQ(logging.vt, kBool);
  EXPECT_TRUE(logging.value.bVal) << "SetParameters stored a value it was not given";
  std::filesystem::remove(log);
}

INSTANTIATE_TEST_SUITE_P(EachMethod, CallSlotTest,
                         ::testing::Values(0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L,
                                           13L, 14L, 15L, 16L, 17L, 18L, 19L, 20L, 21L, -1L),
                         [](const ::testing::TestParamInfo<long>& info) {
                           const long number = info.param;
                           if (number < 0 || number >= kMethodCount) {
                             return "Outside" + std::to_string(number < 0 ? 0 : number);
                           }
                           return std::to_string(number) + "_" + ToUtf8(kMethods[number].english);
                         });

}  // namespace
}  // namespace orvane::host::testing
