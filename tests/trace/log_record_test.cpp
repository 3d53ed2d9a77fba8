// The bytes of a log record: the method's fixed header, CR LF, and for the three methods that
// carry a document, its 8-bit text with every line feed stored as CR LF, then CR LF. The
// records are checked in the file the log writer appends them to.
#include "trace_fixture.h"
#include "windows1251.h"

namespace orvane::testing {
namespace {

struct TracedMethod {
  long method;
  WideView title;
  size_t headerBytes;
  int documentParam;  // -1: the record is the header alone
};

const TracedMethod kTracedMethods[] = {
    {15, u"Открытие смены", 46, -1},
    {16, u"Закрытие смены", 46, -1},
    {17, u"Выполненна операция выемки(внесения)", 68, -1},
    {18, u"Фискализация чека", 49, 2},
    {19, u"Печать текста", 45, 1},
    {20, u"Фискализация чека коррекции", 59, 1},
};

std::string ExpectedHeader(WideView title) {
  return std::string(15, '-') + Windows1251(title) + std::string(17, '-');
}

class LogRecordTest : public ::testing::Test {
 protected:
  // The file after one record for method with document (null: no document), whose length the
  // host states as statedUnits.
  std::string RecordOf(long method, const WCHAR_T* document, size_t statedUnits = 0) {
    const TraceEntry* entry = FindTraceEntry(method);
    if (!entry) {
      ADD_FAILURE() << "method " << method << " has no trace entry";
      return {};
    }
    const fs::path log = folder_ / ("record-" + std::to_string(records_++) + ".log");
    WriteTraceRecord(log.u16string(), entry->header, document, TrayTarget{}, statedUnits);
    EXPECT_TRUE(BalloonRecorder::shown().empty());
    return FileBytes(log);
  }

  TempFolder folder_;
  BalloonRecorder balloons_;
  int records_ = 0;
};

TEST_F(LogRecordTest, EachTracedMethodHasItsHeaderAndDocumentParameter) {
  for (const TracedMethod& traced : kTracedMethods) {
    const TraceEntry* entry = FindTraceEntry(traced.method);
    ASSERT_NE(entry, nullptr) << "method " << traced.method;
    EXPECT_EQ(entry->method, traced.method);
    EXPECT_EQ(std::string(entry->header), ExpectedHeader(traced.title)) << "method " << traced.method;
    EXPECT_EQ(entry->header.size(), traced.headerBytes) << "method " << traced.method;
    EXPECT_EQ(entry->documentParam, traced.documentParam) << "method " << traced.method;
  }
}

TEST_F(LogRecordTest, NoOtherMethodIsTraced) {
  for (long method : {-1L, 0L, 1L, 11L, 12L, 13L, 14L, 21L, 100L}) {
    EXPECT_EQ(FindTraceEntry(method), nullptr) << "method " << method;
  }
}

TEST_F(LogRecordTest, AHeaderOnlyRecordIsTheHeaderAndCrLf) {
  for (const TracedMethod& traced : kTracedMethods) {
    const std::string record = RecordOf(traced.method, nullptr);
    EXPECT_EQ(record, ExpectedHeader(traced.title) + "\r\n") << "method " << traced.method;
    EXPECT_EQ(record.size(), traced.headerBytes + 2) << "method " << traced.method;
  }
}

struct DocumentCase {
  const char* name;
  WideView document;
  std::string stored;  // the document's bytes in the record, before the closing CR LF
};

const DocumentCase kDocuments[] = {
    {"empty", u"", ""},
    {"one line", u"<Check/>", "<Check/>"},
    {"lines split by LF", u"a\nb\nc", "a\r\nb\r\nc"},
    {"already CR LF", u"a\r\nb", "a\r\r\nb"},
    {"lone CR kept", u"a\rb", "a\rb"},
    {"ends with LF", u"last\n", "last\r\n"},
    {"only LFs", u"\n\n", "\r\n\r\n"},
    {"Cyrillic with sign", u"Итого № 5\nНДС", "\xC8\xF2\xEE\xE3\xEE \xB9 5\r\n\xCD\xC4\xD1"},
    {"missing character", u"a中\nb", "a?\r\nb"},
};

TEST_F(LogRecordTest, ADocumentFollowsWithLineFeedsStoredAsCrLf) {
  for (long method : {18L, 19L, 20L}) {
    const std::string header = std::string(FindTraceEntry(method)->header);
    for (const DocumentCase& row : kDocuments) {
      EXPECT_EQ(RecordOf(method, row.document.data()), header + "\r\n" + row.stored + "\r\n")
          << "method " << method << ", " << row.name;
    }
  }
}

// The record is sized from the length the host states, but that length is only a plan: a
// host that states too little, nothing or far too much gets the same record, read to the
// terminator.
TEST_F(LogRecordTest, TheRecordIsTheSameWhateverLengthTheHostStates) {
  WideString document;
  std::string stored;
  for (int line = 0; line < 3000; ++line) {
    document += u"Строка " + WideString(1, char16_t(u'0' + line % 10)) + u"\n";
    stored += Windows1251(u"Строка ") + char('0' + line % 10) + "\r\n";
  }
  const std::string expected = std::string(FindTraceEntry(19)->header) + "\r\n" + stored + "\r\n";
  const struct {
    const char* name;
    size_t statedUnits;
  } rows[] = {
      {"not stated", 0},
      {"its length", document.size()},
      {"one unit", 1},
      {"half its length", document.size() / 2},
      {"the largest length a host can state", 0xFFFFFFFF},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(RecordOf(19, document.c_str(), row.statedUnits) == expected) << row.name;
  }
}

}  // namespace
}  // namespace orvane::testing
