/*
 * Drives the component through its property and method slots and works out, from a table of its
 * own, the bytes each call must leave in the log. Both sides draw on DocumentOfParameter: the
 * driver passes its texts as arguments, and ExpectedLogRecord encodes the same texts again for
 * comparison. The fixture prepares the component before the log folder and removes them in the
 * opposite order.
 */
#include "trace_fixture.h"

#include <fstream>
#include <iterator>
#include <random>

#include "expected_tables.h"
#include "windows1251.h"

namespace orvane::host::testing {

namespace {

struct TracedMethod {
  long method;
  std::u16string_view header;
  // Windows-1251 uses one byte per character, so this is the header's length in characters: 14 of
  // text and 32 dashes make 46 for method 15. It is a second check on the typed header.
  size_t headerBytes;
  int documentParam;  // -1: the record is the header alone
  bool echoed;
};

constexpr TracedMethod kTraced[] = {
    {15, u"---------------Открытие смены-----------------", 46, -1, false},
    {16, u"---------------Закрытие смены-----------------", 46, -1, false},
    {17, u"---------------Выполненна операция выемки(внесения)-----------------", 68, -1, false},
    {18, u"---------------Фискализация чека-----------------", 49, 2, true},
    {19, u"---------------Печать текста-----------------", 45, 1, true},
    {20, u"---------------Фискализация чека коррекции-----------------", 59, 1, true},
};

const TracedMethod* FindTraced(long method) {
  for (const TracedMethod& traced : kTraced) {
    if (traced.method == method) return &traced;
  }
  return nullptr;
}

// The largest parameter count of the method table.
constexpr int kMostParams = 7;

// A line feed gains a carriage return even where one already stands before it, so CR LF becomes CR
// CR LF. The documents contain such a pair on purpose.
std::string WithCrLf(const std::string& bytes) {
  std::string stored;
  for (char byte : bytes) {
    if (byte == '\n') stored += '\r';
    stored += byte;
  }
  return stored;
}

}  // namespace

std::u16string DocumentOfParameter(int param) {
  // A single digit, so param must lie between 0 and 9; the driver uses 0 to 6.
  const std::u16string number(1, static_cast<char16_t>(u'0' + param));
  return u"Кассовый чек №" + number + u"\nItem: Хлеб ржаной x2 = 45.00\r\nЁлка, ёж: SKU-" +
         number + u"\nИтого: 45.00\n";
}


std::string ExpectedLogRecord(long method) {
  const TracedMethod* traced = FindTraced(method);
  if (traced == nullptr) return {};
  std::string record = orvane::testing::Windows1251(traced->header);
  // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_EQ(record.size(), traced->headerBytes) << "header of method " << method;
  record += "\r\n";
  if (traced->documentParam >= 0) {
    // The document's own final line feed and the record's closing CR LF both stay, so the record
    // ends in an empty line.
    record += WithCrLf(orvane::testing::Windows1251(DocumentOfParameter(traced->documentParam))) + "\r\n";
  }
  return record;
}

int EchoedParameter(long method) {
  const TracedMethod* traced = FindTraced(method);
  return traced != nullptr && traced->echoed ? traced->documentParam : -1;
}

TraceDriver::TraceDriver(const AddinObject& component, RecordingMemoryManager& memory)
    : component_(component), memory_(memory) {
  for (int param = 0; param < kMostParams; ++param) {
    // Kept as members because StringVariant only points at its text, which must stay alive through
    // the call.
    documents_.push_back(DocumentOfParameter(param));
  }
}

bool TraceDriver::SetFlag(std::u16string_view property, bool value) {
  Variant record = BoolVariant(value);
  // An unknown name gives -1, which SetPropVal refuses, so a misspelt property comes back as
  // false.
  return component_.SetPropVal(component_.FindProp(std::u16string(property).c_str()), &record);
}

bool TraceDriver::SetText(std::u16string_view property, std::u16string text) {
  Variant record = StringVariant(text);
  return component_.SetPropVal(component_.FindProp(std::u16string(property).c_str()), &record);
}

bool TraceDriver::Call(long method) {
  const long count = kMethods[method].params;
  ParameterArray params(count, memory_);
  // Outputs replace the records, never the text they point at: the documents stay intact.
  for (long p = 0; p < count; ++p) params[p] = StringVariant(documents_[p]);
  if (!kMethods[method].hasResult) return component_.CallAsProc(method, params.data(), count);
  Variant result = EmptyVariant();
  const bool answered = component_.CallAsFunc(method, &result, params.data(), count);
  // Released whatever the answer was; the record started empty, so there is something to free only
  // if the component filled it.
  memory_.ReleaseVariant(result);
  return answered;
}

bool ServedOnItsSlot(long method) {
  const ExpectedMethod& expected = kMethods[method];
  return (expected.slots & (expected.hasResult ? kFunc : kProc)) != 0;
}

void TraceTest::SetUp() {
  ComponentTest::SetUp();
  // A fatal failure in the base SetUp returns only from that function, so it has to be checked
  // before going on.
  if (HasFatalFailure()) return;
  std::random_device random;
  folder_ = std::filesystem::temp_directory_path() / ("orvane-trace-" + std::to_string(random()));
  // create_directories answers false for a folder that already exists, so a clash of random
  // numbers fails the test instead of sharing old files.
  ASSERT_TRUE(std::filesystem::create_directories(folder_)) << folder_;
}

void TraceTest::TearDown() {
  std::error_code ignored;
  // The path is empty if SetUp stopped early. The error_code overload doesn't throw, so the base
  // TearDown still runs.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  ComponentTest::TearDown();
}

std::string TraceTest::FileBytes(const std::filesystem::path& path) {
  // Binary mode, or Windows would turn CR LF into LF and hide the bytes under test.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void TraceTest::WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orvane::host::testing
