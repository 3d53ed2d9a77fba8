// Reading a log as a stream: the text made visible, the records read from the end matching
// the ones read from the start, and a record too large to hold refused by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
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
      // The bidirectional controls go, lest they turn the tool's words around; characters
      // that share their first bytes stay.
      {"\u202E40 \u202A\u202B\u202C\u202D", "\uFFFD40 \uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a\u200Eb\u200Fc\u2066d\u2067\u2068\u2069\u061Ce",
       "a\uFFFDb\uFFFDc\uFFFDd\uFFFD\uFFFD\uFFFD\uFFFDe"},
      {"\u2014 \u2116 \u2029 \u2070 \u200D \u0610", "\u2014 \u2116 \u2029 \u2070 \u200D \u0610"},
  };
  for (const auto& text : cases) EXPECT_EQ(VisibleText(text.text), text.shown) << text.text;
}

// Runs of text shown as they are go eight bytes at a time: each control, and each character
// that only looks like the start of one, at every place in a run longer than that.
TEST(VisibleTextTest, AControlAnywhereInALongRunIsShown) {
  const std::string run = "plain Итого 45,00 and more";
  const struct {
    std::string text;
    std::string shown;
  } odd[] = {{"\x1b", "\u241B"}, {"\x7f", "\u2421"}, {"\xc2\x80", "\uFFFD"}, {"\r", "\u240D"},
             {"\t", "\t"},       {"\xc2\xa0", "\xc2\xa0"}, {"\x1f", "\u241F"}, {" ", " "},
             {"\u202E", "\uFFFD"}, {"\u061C", "\uFFFD"}, {"\u2014", "\u2014"}};
  for (const auto& character : odd) {
    for (size_t at = 0; at <= run.size(); ++at) {
      if ((static_cast<unsigned char>(run[at]) & 0xC0) == 0x80) continue;  // inside a letter
      EXPECT_EQ(VisibleText(run.substr(0, at) + character.text + run.substr(at)),
                run.substr(0, at) + character.shown + run.substr(at))
          << character.shown << " at " << at;
    }
  }
}

// Output goes to the stream's buffer in blocks: a line far longer than a block comes out
// whole, each character shown, as written and laid out as XML.
TEST(PrintLogRecordTest, ALineLongerThanTheOutputsBlocksComesOutWhole) {
  std::string bytes;
  std::string shown;
  for (int i = 0; i < 30000; ++i) {
    bytes += "\xc6\x1b";  // Ж and ESC
    shown += "Ж\u241B";
  }
  const LogRecord record{Header("Text"), bytes + "\r\n"};
  std::ostringstream written;
  PrintLogRecord(record, 7, {}, written);
  EXPECT_EQ(written.str(), "record 7: " + Header("Text") + "\n  | " + shown + "\n");

  std::string valueBytes;
  std::string value;
  for (int i = 0; i < 30000; ++i) {
    valueBytes += "\xc6\xe8 ";  // Жи
    value += "Жи ";
  }
  const LogRecord xml{Header("Text"), "<r v=\"" + valueBytes + "\"/>\r\n"};
  std::ostringstream laidOut;
  PrintLogRecord(xml, 7, {true, 0, false}, laidOut);
  EXPECT_EQ(laidOut.str(), "record 7: " + Header("Text") + "\n  | <r v=\"" + value + "\"/>\n");
}

// A document's text is its lines decoded and joined by line feeds, in room made for it at
// once: of every length around the eight bytes decoded together, in ASCII and in Cyrillic.
// Decoded into a room kept from document to document, each text is the same, however long
// the one before it was, and beyond the size whose room is not counted first.
TEST(DocumentTextTest, TheLinesAreJoinedByLineFeedsInTheRoomMadeForThem) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"a\r\n", "a"},
      {"\r\n", ""},
      {"line\r\n\r\n", "line\n"},
      {"cr\r\r\nlf\n\r\n", "cr\r\nlf\n"},
      {"\xc8\xf2\xee\xe3\xee 45\r\n\x98\r\n", "Итого 45\n\uFFFD"},
  };
  std::string room;
  for (const auto& example : cases) {
    const LogRecord record{Header("Text"), example.bytes};
    EXPECT_EQ(DocumentText(record), example.text) << example.bytes;
    EXPECT_EQ(DocumentText(record, room), example.text) << example.bytes;
  }
  std::vector<size_t> lengths;
  for (size_t length = 1; length <= 20; ++length) lengths.push_back(length);
  lengths.insert(lengths.end(), {200'000, 3});
  for (const size_t length : lengths) {
    const std::string ascii(length, 'x');
    EXPECT_EQ(DocumentText({Header("Text"), ascii + "\r\n"}), ascii);
    EXPECT_EQ(DocumentText({Header("Text"), ascii + "\r\n"}, room), ascii);
    std::string cyrillic;
    for (size_t i = 0; i < length; ++i) cyrillic += "Ж";
    const LogRecord record{Header("Text"), std::string(length, '\xc6') + "\r\n"};
    EXPECT_EQ(DocumentText(record), cyrillic) << length;
    EXPECT_EQ(DocumentText(record, room), cyrillic) << length;
  }
}

// A stream whose buffer takes nothing, as standard output on a full disk.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(PrintLogRecordTest, OutputThatIsRefusedLeavesTheStreamFailed) {
  RefusingBuffer refusing;
  std::ostream out(&refusing);
  PrintLogRecord({Header("Text"), "Itogo\r\n"}, 1, {}, out);
  EXPECT_FALSE(out);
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
    EXPECT_EQ(found[i].documentBytes, wanted[i].documentBytes) << i;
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
    // The component's header ("Печать текста" in Windows-1251): the file is its log.
    log += Header("\xCF\xE5\xF7\xE0\xF2\xFC \xF2\xE5\xEA\xF1\xF2\xE0") + "\r\n" +
           std::string(64 * 1024 + shift, 'y');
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
                             std::to_string(DocumentLineCount(record)) + " " + record.refused);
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
