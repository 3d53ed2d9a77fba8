// A log saved anew in UTF-8, with or without a byte-order mark, or given one in front of its
// Windows-1251, read as the component wrote it and said once; a file with no record of the
// component's refused; the last record, which the log ends inside, told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/logs/log_stream.h"
#include "tests/support/windows1251.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;
using orvane::testing::Windows1251;

std::string Header(const std::u16string& title) {
  return std::string(15, '-') + ToUtf8(title) + std::string(17, '-');
}

// A log as the component writes it, in UTF-8 here: text before its first record, a receipt
// with a character the code page has (№) and a header-only record.
const std::string kLog = "старый текст\r\n" + Header(u"Фискализация чека") +
                         "\r\n<Чек Номер=\"№1\">\r\n</Чек>\r\n" + Header(u"Закрытие смены") +
                         "\r\n";
const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct Handed {
  std::vector<std::string> texts;  // each record's number, header and document text
  std::vector<std::string> notes;
};

// The log's bytes fed in pieces of `piece`, to the end.
Handed Parse(const std::string& bytes, size_t piece) {
  Handed handed;
  SetLogNotes([&handed](const std::string& note) { handed.notes.push_back(note); });
  RecordParser parser(
      [&handed](const LogRecord& record, size_t number) {
        handed.texts.push_back(std::to_string(number) + " " + record.header + " " +
                               DocumentText(record));
        return true;
      },
      kLargestRecordBytes, false, "kkt.log");
  for (size_t at = 0; at < bytes.size(); at += piece) {
    EXPECT_FALSE(parser.Feed(std::string_view(bytes).substr(at, piece)));
  }
  EXPECT_FALSE(parser.Finish(true));
  EXPECT_FALSE(parser.metNoComponentRecord());
  SetLogNotes(nullptr);
  return handed;
}

TEST(LogEncodingTest, ALogSavedAnewIsReadAsTheComponentWroteItAndSaidSoOnce) {
  const std::string windows1251 = Windows1251(FromUtf8(kLog));
  const std::string utf8Note =
      "kkt.log is in UTF-8, which the component never writes: an editor or a copy step saved "
      "the log anew; it is read as UTF-8";
  const std::string receipt = " " + Header(u"Фискализация чека") + " <Чек Номер=\"№1\">\n</Чек>";
  const std::string closed = " " + Header(u"Закрытие смены") + " ";
  const std::vector<std::string> records = {"0  старый текст", "1" + receipt, "2" + closed};
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> notes;
    std::vector<std::string> records;
  } copies[] = {
      {"as written", windows1251, {}, records},
      {"in UTF-8", kLog, {utf8Note}, records},
      {"in UTF-8 behind a byte-order mark", kByteOrderMark + kLog,
       {"kkt.log is in UTF-8 behind a byte-order mark, which the component never writes: an "
        "editor or a copy step saved the log anew; it is read as UTF-8"},
       records},
      {"behind a byte-order mark", kByteOrderMark + windows1251,
       {"kkt.log starts with a UTF-8 byte-order mark, which the component never writes: an "
        "editor or a copy step saved the log anew; the mark is passed over"},
       records},
      // Saved anew, then appended to by the component: each record as its header is written.
      {"in UTF-8, then appended to", kLog + windows1251.substr(windows1251.find("---")),
       {utf8Note},
       {records[0], records[1], records[2], "3" + receipt, "4" + closed}},
  };
  for (const auto& copy : copies) {
    for (const size_t piece : {size_t{1} << 16, size_t{1}}) {
      const Handed handed = Parse(copy.bytes, piece);
      EXPECT_EQ(handed.texts, copy.records) << copy.what << ", pieces of " << piece;
      EXPECT_EQ(handed.notes, copy.notes) << copy.what << ", pieces of " << piece;
    }
  }
}

// A document of a UTF-8 log decoded whole, each malformed byte of the upper half as U+FFFD,
// which takes three bytes where a Windows-1251 letter takes two: small, and past the size
// whose room is counted first.
TEST(LogEncodingTest, AUtf8DocumentOfMalformedBytesIsDecodedWhole) {
  for (const size_t size : {size_t{16}, size_t{100} * 1024}) {
    const std::string malformed(size, '\xF6');
    const Handed handed =
        Parse(kLog.substr(0, kLog.find("<")) + malformed + "\r\n", size_t{1} << 16);
    ASSERT_EQ(handed.texts.size(), 2u) << size;
    std::string expected;
    for (size_t i = 0; i < size; ++i) expected += "\uFFFD";
    EXPECT_EQ(handed.texts[1], "1 " + Header(u"Фискализация чека") + " " + expected) << size;
    LogRecord record;
    record.encoding = LogEncoding::kUtf8;
    record.documentBytes = malformed + "\r\n";
    std::string room;
    EXPECT_EQ(DocumentText(record, room), expected) << size;
  }
}

// A record read as UTF-8 is printed as a Windows-1251 one is: what is malformed as U+FFFD,
// controls as symbols, and a line far longer than the output's block never cut inside a
// character.
TEST(LogEncodingTest, AUtf8RecordIsPrintedWithItsControlsShownAndNoCharacterCut) {
  const std::string letters(30000, 'x');
  std::string cyrillic;
  for (size_t i = 0; i < 20000; ++i) cyrillic += "ж";
  const struct {
    std::string line;
    std::string shown;
  } lines[] = {
      {"\x1b[2J\a Итого\t45", "\u241B[2J\u2407 Итого\t45"},
      {"bad \xFF\xD0 end \xC2\x9B", "bad \uFFFD\uFFFD end \uFFFD"},
      {"x" + cyrillic, "x" + cyrillic},
      {letters + "ж" + letters, letters + "ж" + letters},
  };
  for (const auto& line : lines) {
    LogRecord record{Header(u"Печать текста"), line.line + "\r\n"};
    record.encoding = LogEncoding::kUtf8;
    std::ostringstream out;
    PrintLogRecord(record, 1, {}, out);
    EXPECT_EQ(out.str(), "record 1: " + Header(u"Печать текста") + "\n  | " + line.shown + "\n");
  }
}

class SavedLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("orvane-encoding-" + std::to_string(random()) + ".log");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  std::optional<ReadError> Read(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    return ReadLogRecords(path_.u8string(), [](const LogRecord&, size_t) { return true; });
  }

  fs::path path_;
};

// Lines like headers, but none the component writes: no log, whatever the encoding tried.
TEST_F(SavedLogTest, AFileWithoutOneRecordOfTheComponentsIsNoLog) {
  const std::string noLog = path_.u8string() + " holds no log records";
  const struct {
    std::string bytes;
    bool isLog;
  } files[] = {
      {"", true},  // a log that no operation has written to yet
      {"text\r\n", false},
      {kByteOrderMark, false},
      {Header(u"Фискализация") + "\r\n" + Header(u"Other") + "\r\n", false},
      {Windows1251(u"Фискализация чека\r\n"), false},
      {Header(u"Other") + "\r\n" + Windows1251(FromUtf8(Header(u"Открытие смены"))) + "\r\n",
       true},
  };
  for (const auto& file : files) {
    const auto error = Read(file.bytes);
    EXPECT_EQ(error ? error->message : "", file.isLog ? "" : noLog) << file.bytes;
  }
}

// Searched from the end, the first record's header is found behind the mark, and each record
// numbered back from the end.
TEST_F(SavedLogTest, TheLastRecordsOfALogBehindAByteOrderMarkAreAllThere) {
  const std::string records = Windows1251(FromUtf8(kLog.substr(kLog.find("---"))));
  std::ofstream(path_, std::ios::binary) << kByteOrderMark + records;
  const std::vector<size_t> expected[] = {{1}, {2, 1}, {2, 1}};
  for (const size_t count : {1, 2, 3}) {
    std::vector<size_t> numbers;
    EXPECT_FALSE(ReadLastLogRecords(path_.u8string(), count, [&](const LogRecord&, size_t n) {
      numbers.push_back(n);
      return true;
    }));
    EXPECT_EQ(numbers, expected[count - 1]) << count;
  }
}

// The component writes a header, then its document, each line ended by CR LF: a log that
// ends before that may still be being written. A follower, which waits for the rest, never
// takes a record for unended.
TEST(UnendedRecordTest, TheLastRecordIsUnendedWhenTheLogEndsBeforeItsLastLineEnd) {
  const std::string receipt = Header(u"Фискализация чека") + "\r\n";
  const std::string opened = Header(u"Открытие смены") + "\r\n";
  const struct {
    std::string log;
    bool unended;
  } logs[] = {
      {receipt + "<CheckPackage>\r\n</CheckPackage>\r\n", false},
      {receipt + "\r\n", false},  // an empty document
      {opened, false},
      {Header(u"Открытие смены"), false},  // a header-only record, its CR LF still to come
      {receipt + "<CheckPackage>\r\n</Check", true},
      {receipt + "<CheckPackage>\r", true},
      {receipt, true},  // the document still to come
      {opened + Header(u"Фискализация чека"), true},
      {opened + "-----", true},  // the next header cut
  };
  for (const auto& log : logs) {
    for (const bool logEnds : {true, false}) {
      std::vector<bool> unended;
      RecordParser parser(
          [&unended](const LogRecord& record, size_t) {
            unended.push_back(record.unended);
            return true;
          },
          kLargestRecordBytes);
      ASSERT_FALSE(parser.Feed(log.log));
      ASSERT_FALSE(parser.Finish(logEnds));
      // The last record handed alone, if any.
      const bool expected = logEnds && log.unended;
      EXPECT_EQ(std::count(unended.begin(), unended.end(), true), expected ? 1 : 0)
          << log.log << ", log ends " << logEnds;
      if (expected) EXPECT_TRUE(unended.back()) << log.log;
    }
  }
}

}  // namespace
}  // namespace orvane::host
