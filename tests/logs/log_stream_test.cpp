// Reading a log as a stream: the text made visible, the records read from the end matching
// the ones read from the start, and a record too large to hold refused by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/logs/log_stream.h"
#include "host/logs/visible_text.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

std::string Header(const std::string& title) {
  return std::string(15, '-') + title + std::string(17, '-');
}

TEST(VisibleTextTest, ControlsShowAsTheConsoleEchoShowsThem) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain Итого\t45,00", "plain Итого\t45,00"},
      {std::string("\x1b[2J\a\0", 6), "\u241B[2J\u2407\u2400"},
      {"a\nb\rc\r\n", "a\u240Ab\u240Dc\u240D\u240A"},
      {"\x7f", "\u2421"},
      {"\xc2\x80 \xc2\x9b \xc2\xa0", "\uFFFD \uFFFD \u00A0"},  // C1 go; no-break space stays
      {"\u0441\u0442", "\u0441\u0442"},
  };
  for (const auto& text : cases) EXPECT_EQ(VisibleText(text.text), text.shown) << text.text;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("orvane-stream-" + std::to_string(random()) + ".log");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  void Write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }

  struct Read {
    std::vector<LogRecord> records;
    std::vector<size_t> numbers;
  };
  Read All() {
    Read read;
    EXPECT_FALSE(ReadLogRecords(path_.u8string(), Collect(read)));
    return read;
  }
  Read Last(size_t count) {
    Read read;
    EXPECT_FALSE(ReadLastLogRecords(path_.u8string(), count, Collect(read)));
    return read;
  }
  static RecordSink Collect(Read& read) {
    return [&read](const LogRecord& record, size_t number) {
      read.records.push_back(record);
      read.numbers.push_back(number);
      return true;
    };
  }

  fs::path path_;
};

void ExpectSameRecords(const std::vector<LogRecord>& found, const std::vector<LogRecord>& wanted) {
  ASSERT_EQ(found.size(), wanted.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].header, wanted[i].header) << i;
    EXPECT_EQ(found[i].documentLines, wanted[i].documentLines) << i;
  }
}

// Records of every size around the 64 KiB the search from the end reads at a time, so that
// headers and their CR LF fall on either side of its borders.
TEST_F(LogFileTest, TheLastRecordsAreTheOnesReadFromTheStartNumberedBackFromTheEnd) {
  std::mt19937 sizes(19);
  for (int shift = -3; shift <= 3; ++shift) {
    std::string log = "left over\r\n";
    for (int n = 0; n < 12; ++n) {
      log += Header("Rec " + std::to_string(n)) + "\r\n";
      log += std::string(sizes() % 40000, 'x') + "\r\n";
      // A line that starts as a header does but is none.
      log += std::string(15, '-') + "x\r\n";
    }
    log += Header("Last") + "\r\n" + std::string(64 * 1024 + shift, 'y');
    Write(log);
    const Read all = All();
    ASSERT_EQ(all.records.size(), 14u);
    for (size_t count : {1, 2, 5, 13, 14}) {
      const Read last = Last(count);
      const size_t shown = std::min<size_t>(count, 13);
      const size_t first = count > 13 ? 0 : all.records.size() - count;
      ExpectSameRecords(last.records,
                        {all.records.begin() + static_cast<long>(first), all.records.end()});
      ASSERT_FALSE(last.numbers.empty());
      EXPECT_EQ(last.numbers.back(), 1u) << "shift " << shift << ", count " << count;
      EXPECT_EQ(last.numbers[last.numbers.size() - shown], shown);
    }
  }
}

TEST_F(LogFileTest, ARecordTooLargeToHoldIsRefusedByItsNumberAndWhereItStarts) {
  const std::string first = Header("Open") + "\r\nshort\r\n";
  const size_t limit = 1 << 20;
  std::string emptyLines;
  for (size_t i = 0; i < limit / sizeof(std::string); ++i) emptyLines += "\r\n";
  const std::string cases[] = {
      first + Header("Text") + "\r\n" + std::string(limit, 'x') + "\r\n",
      first + Header("Text") + "\r\n" + std::string(limit, 'x'),  // one unended line
      first + Header("Text") + "\r\n" + emptyLines,                // many lines, each held
  };
  for (const std::string& log : cases) {
    Write(log);
    size_t handed = 0;
    const auto error = ReadLogRecords(
        path_.u8string(), [&handed](const LogRecord&, size_t) { return ++handed > 0; },
        {0, limit});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "cannot read " + path_.u8string() + ": record 2 (from byte " +
                                  std::to_string(first.size()) +
                                  ") is too large to hold (more than 1048576 bytes of the log, "
                                  "1 MiB)");
    EXPECT_EQ(handed, 1u);
  }
}

// Passed over, a record too large comes without its lines and saying why, and the records
// after it come whole, whatever pieces the bytes arrive in: a CR LF split between pieces
// inside a line too long to keep still ends it.
TEST(RecordParserTest, ARecordTooLargeIsPassedOverToTheNextHeader) {
  const std::string first = Header("Open") + "\r\nshort\r\n";
  const size_t limit = 1 << 16;
  const std::string big = std::string(limit, 'x');
  std::string emptyLines;
  for (size_t i = 0; i < limit / sizeof(std::string); ++i) emptyLines += "\r\n";
  const std::string after = Header("Close") + "\r\nlast\r\n";
  const std::string logs[] = {
      first + Header("Text") + "\r\n" + big + "\r\n" + after,
      first + Header("Text") + "\r\n" + big + "\r\n" + big + big + "\r\n" + after,
      first + Header("Text") + "\r\n" + emptyLines + after,
  };
  const std::string refused = "too large to hold (more than 65536 bytes of the log), from byte " +
                              std::to_string(first.size());
  for (const std::string& log : logs) {
    for (const size_t piece : {size_t{1} << 20, size_t{4096}, size_t{7}}) {
      std::vector<std::string> handed;
      RecordParser parser(
          [&handed](const LogRecord& record, size_t number) {
            handed.push_back(std::to_string(number) + " " + record.header + " " +
                             std::to_string(record.documentLines.size()) + " " + record.refused);
            return true;
          },
          limit, true);
      for (size_t at = 0; at < log.size(); at += piece) {
        ASSERT_FALSE(parser.Feed(std::string_view(log).substr(at, piece)));
      }
      ASSERT_FALSE(parser.Finish(true));
      EXPECT_EQ(handed, (std::vector<std::string>{"1 " + Header("Open") + " 1 ",
                                                  "2 " + Header("Text") + " 0 " + refused,
                                                  "3 " + Header("Close") + " 1 "}))
          << "pieces of " << piece;
    }
  }
}

TEST(RecordParserTest, TextBeforeTheFirstHeaderTooLargeEndsTheReadingEvenPassingOver) {
  RecordParser parser([](const LogRecord&, size_t) { return true; }, 1 << 16, true);
  const auto error = parser.Feed(std::string(1 << 17, '\0'));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "the text before the first record (from byte 0) is too large to "
                            "hold (more than 65536 bytes of the log)");
}

TEST_F(LogFileTest, ASinkThatStopsEndsTheReadingWithoutAnError) {
  Write(Header("A") + "\r\n" + Header("B") + "\r\n" + Header("C") + "\r\n");
  std::vector<size_t> numbers;
  EXPECT_FALSE(ReadLogRecords(path_.u8string(), [&numbers](const LogRecord&, size_t number) {
    numbers.push_back(number);
    return number < 2;
  }));
  EXPECT_EQ(numbers, (std::vector<size_t>{1, 2}));
}

}  // namespace
}  // namespace orvane::host
