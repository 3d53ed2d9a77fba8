// The memory manager refusing a block: whichever request it is, the operation that asked
// answers "nothing" (null or false), the others are unaffected, and nothing leaks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "expected_tables.h"

namespace orvane::host::testing {
namespace {

// One operation that asks the memory manager for exactly one block, and a check of what it
// answered, granted or refused.
struct Step {
  // Label for failure messages: the operation, with its number and alias where it has them.
  std::string what;
  // The caller says beforehand whether this step's request will be refused, and run judges the
  // answer against that.
  std::function<::testing::AssertionResult(bool refused)> run;
};

class RefusalTest : public ComponentTest {
 protected:
  ::testing::AssertionResult Name(const WideChar* block, std::u16string_view text, bool refused) {
    // Taken before looking at refused, so that a block handed over by mistake is still consumed
    // and does not also show up as a leak.
    const std::optional<HostBlock> taken = Take(block);
    if (refused) {
      return taken ? ::testing::AssertionFailure() << "a name although its block was refused"
                   : ::testing::AssertionSuccess();
    }
    if (!taken) return ::testing::AssertionFailure() << "no name";
    if (!(*taken == NameBlock(text))) {
      return ::testing::AssertionFailure() << ::testing::PrintToString(*taken);
    }
    return ::testing::AssertionSuccess();
  }

  // The order of the list is the numbering of the requests: RegisterExtensionAs makes request 1,
  // the English property names 2 to 5, and the English method names start at 6. The steps capture
  // this, so they must not outlive the fixture; number, alias and text are captured by value
  // because the loops move on before a step runs.
  std::vector<Step> EveryStringRequest() {
    std::vector<Step> steps;
    steps.push_back({"RegisterExtensionAs", [this](bool refused) {
                       WideChar* name = nullptr;
                       const bool registered = component().RegisterExtensionAs(&name);
                       // The answer must be the opposite of refused: true with a block, false
                       // without one. Equal values are therefore the error.
                       if (registered == refused) {
                         return ::testing::AssertionFailure() << "answered " << registered;
                       }
                       return Name(name, kExtensionName, refused);
                     }});
    for (long alias : {0L, 1L}) {
      for (long number = 0; number < kPropertyCount; ++number) {
        const std::u16string_view text =
            alias == 0 ? kProperties[number].english : kProperties[number].russian;
        steps.push_back({"GetPropName " + std::to_string(number) + "/" + std::to_string(alias),
                         [this, number, alias, text](bool refused) {
                           return Name(component().GetPropName(number, alias), text, refused);
                         }});
      }
      for (long number = 0; number < kMethodCount; ++number) {
        const std::u16string_view text =
            alias == 0 ? kMethods[number].english : kMethods[number].russian;
        steps.push_back({"GetMethodName " + std::to_string(number) + "/" + std::to_string(alias),
                         [this, number, alias, text](bool refused) {
                           return Name(component().GetMethodName(number, alias), text, refused);
                         }});
      }
    }
    for (long number : {0L, 3L}) {
      steps.push_back({"GetPropVal " + std::to_string(number), [this, number](bool refused) {
                         Variant value = EmptyVariant();
                         const bool read = component().GetPropVal(number, &value);
                         // Expects an empty text, so these steps hold only while nobody has set
                         // properties 0 and 3.
                         if (!refused) return read ? TakeString(value, u"")
                                                   : ::testing::AssertionFailure() << "unread";
                         if (read || value.vt != kEmpty) {
                           memory().ReleaseVariant(value);
                           return ::testing::AssertionFailure()
                                  << "answered " << read << " with vt " << value.vt;
                         }
                         return ::testing::AssertionSuccess();
                       }});
    }
    return steps;
  }
};

TEST_F(RefusalTest, EachRequestRefusedInTurnFailsOnlyItsOwnOperation) {
  const std::vector<Step> steps = EveryStringRequest();
  for (size_t refused = 1; refused <= steps.size(); ++refused) {
    // The count checked below is steps.size() in each round, not a running total, so the numbering
    // has to begin again here.
    memory().RefuseRequest(static_cast<int>(refused));
    for (size_t i = 0; i < steps.size(); ++i) {
      // Requests count from 1 and steps from 0. With refused at 3, only steps[2], the English name
      // of property 1, is told to expect a refusal.
      EXPECT_TRUE(steps[i].run(i + 1 == refused))
          << steps[i].what << " with request " << refused << " refused";
    }
    // Fatal, because an operation that asked twice or not at all would shift the pairing of steps
    // and requests, and the later rounds would blame the wrong operations.
    ASSERT_EQ(memory().Requests(), static_cast<int>(steps.size()))
        << "every operation asks for exactly one block";
    ASSERT_EQ(memory().LiveBlocks(), 0u) << "with request " << refused << " refused";
  }
}

TEST_F(RefusalTest, EveryRequestRefusedFailsEveryOperation) {
  memory().RefuseAll(true);
  // Building the list asks for no blocks; the requests happen inside run, so setting the refusal
  // first is enough.
  for (const Step& step : EveryStringRequest()) EXPECT_TRUE(step.run(true)) << step.what;
}

}  // namespace
}  // namespace orvane::host::testing
