// The five documents, fetched the way the host fetches them and compared whole with the
// text assembled from their tables.
#include <functional>

#include "driver_harness.h"
#include "expected_documents.h"
#include "registry/registry.h"

namespace orvane::testing {
namespace {

// One row per document: the call that fetches it and two independent checks on its text.
struct DocumentCase {
  const char* name;
  Slot slot;
  long method;
  int param;  // where the document arrives
  // A function rather than a text, so the assembly runs inside the test, after the static strings
  // it uses in the other source file have been built.
  std::function<WideString()> expected;
  // Counted in UTF-16 units, without the terminator.
  size_t length;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DocumentCase's namespace.
void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

const DocumentCase kDocuments[] = {
    {"Settings", Slot::kProc, kGetParameters, 0, ExpectedSettingsDocument, 466},
    {"DriverDescription", Slot::kProc, kGetDriverDescription, 0, ExpectedDriverDescriptionDocument,
     297},
    {"AdditionalActions", Slot::kProc, kGetMoreActions, 0, ExpectedAdditionalActionsDocument, 58},
    // 802 characters besides the tax service's site (16) and the operator's address (12).
    {"KktData", Slot::kFunc, kGetDataKKT, 1, ExpectedKktDataDocument, 802 + 16 + 12},
    {"Status", Slot::kFunc, kGetCurrentStatus, 4, ExpectedStatusDocument, 179},
};

class DocumentTest : public DriverTest, public ::testing::WithParamInterface<DocumentCase> {
 protected:
  // The document as the host receives it, checked to be a well-formed host string.
  WideString Fetch() {
    const DocumentCase& c = GetParam();
    WCHAR_T entry[] = u"";
    CallFrame frame;
    frame.SetString(c.param, entry);  // the methods of the procedure slot answer into a string
    EXPECT_TRUE(Call(driver, c.slot, c.method, frame));
    const tVariant& value = frame.params[c.param];
    EXPECT_EQ(value.vt, VTYPE_PWSTR);
    // SetString already made the type a wide string, so the type alone proves nothing; a pointer
    // that the memory manager owns shows that the method put its own block there.
    if (value.vt != VTYPE_PWSTR || !memory.Owns(value.pwstrVal)) {
      ADD_FAILURE() << "the document is not in a block from the host's memory manager";
      return {};
    }
    // Bytes against UTF-16 units: the 58 characters of AdditionalActions need 2 * 58 + 2 = 118
    // bytes.
    EXPECT_EQ(memory.SizeOf(value.pwstrVal), 2 * value.wstrLen + 2);
    EXPECT_EQ(value.pwstrVal[value.wstrLen], 0) << "terminated";
    return WideString(value.pwstrVal, value.wstrLen);
  }
};

TEST_P(DocumentTest, IsExactlyTheDocumentOfItsTable) {
  const WideString expected = GetParam().expected();
  // Checked first, so a slip in the expected tables stops the test before the driver is blamed for
  // it.
  ASSERT_EQ(expected.size(), GetParam().length) << "the test's own assembly is off";
  const WideString document = Fetch();
  EXPECT_EQ(document.size(), GetParam().length);
  EXPECT_TRUE(document == expected) << "got:\n"
                                    << ::testing::PrintToString(document) << "\nexpected:\n"
                                    << ::testing::PrintToString(expected);
}

TEST_P(DocumentTest, TwoSpacesInARowOnlyBeforeVatin) {
  const WideString document = Fetch();
  const size_t first = document.find(u"  ");
  if (GetParam().method == kGetDataKKT) {
    // Equal positions mean that the first double space is the one before VATIN. Both searches
    // would also agree on npos, which the next assertion rules out.
    EXPECT_EQ(first, document.find(u"  VATIN=\""));
    ASSERT_NE(first, WideString::npos);
    // Starting one unit on lets the search overlap the first hit, so three spaces in a row fail
    // too.
    EXPECT_EQ(document.find(u"  ", first + 1), WideString::npos) << "a single run of two spaces";
    EXPECT_EQ(document.substr(document.size() - 3), u" />");
  } else {
    EXPECT_EQ(first, WideString::npos);
  }
}

TEST_P(DocumentTest, DependsOnNothingTheHostSetsOrCalls) {
  const WideString before = Fetch();
  WCHAR_T path[] = u"elsewhere.log";
  WCHAR_T type[] = u"ККТ";
  tVariant text{};
  text.vt = VTYPE_PWSTR;
  text.pwstrVal = path;
  driver.SetPropVal(kPropLoggingFile, &text);
  text.pwstrVal = type;
  driver.SetPropVal(kPropEquipmentType, &text);
  CallFrame connect;
  ASSERT_TRUE(Call(driver, Slot::kFunc, kConnect, connect));
  EXPECT_TRUE(Fetch() == before);
  CallFrame disconnect;
  ASSERT_TRUE(Call(driver, Slot::kProc, kDisconnect, disconnect));
  EXPECT_TRUE(Fetch() == before);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Driver, DocumentTest, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::testing
