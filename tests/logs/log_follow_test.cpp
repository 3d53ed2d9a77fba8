// Following a log that grows: which of its bytes hold whole records, and when the follower
// takes a last record for whole. The timing is the follower's own clock, given by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/logs/log_follow.h"
#include "host/logs/log_records.h"
#include "host/logs/log_stream.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string Header(const std::string& title) {
  return std::string(15, '-') + title + std::string(17, '-');
}

const std::string kOpen = Header("Open");
const std::string kText = Header("Text");

// The records a parser hands over for bytes fed in pieces, then told the writer is quiet
// (Finish(false)), each as its number and header or first line.
std::string Handed(const std::vector<std::string>& pieces) {
  std::string handed;
  RecordParser parser(
      [&handed](const LogRecord& record, size_t number) {
        handed += std::to_string(number) + ":" +
                  (record.header.empty() ? DocumentText(record) : record.header) + ";";
        return true;
      },
      kLargestRecordBytes);
  for (const std::string& piece : pieces) EXPECT_FALSE(parser.Feed(piece));
  handed += "|";
  EXPECT_FALSE(parser.Finish(false));
  return handed;
}

TEST(RecordParserTest, RecordsAreWholeOnceTheNextHeaderLineOrTheWritersLastLineEndIsThere) {
  const std::string first = kText + "\r\nline\r\n";
  const struct {
    std::vector<std::string> pieces;
    std::string handed;  // before "|": while fed; after: once the writer is quiet
  } cases[] = {
      {{""}, "|"},
      {{kOpen + "\r\n"}, "|1:" + kOpen + ";"},
      {{first + "li"}, "|"},
      {{first + kOpen + "\r\n"}, "1:" + kText + ";|2:" + kOpen + ";"},
      // A header line still without its CR LF could be a document line cut by the read.
      {{first + kOpen}, "|"},
      {{first + kOpen + "\r", "\n"}, "1:" + kText + ";|2:" + kOpen + ";"},
      {{"left over\r\n" + kOpen + "\r\n"}, "0:left over;|1:" + kOpen + ";"},
      {{"left", " over\r\n"}, "|0:left over;"},
  };
  for (const auto& growing : cases) {
    std::string fed;
    for (const std::string& piece : growing.pieces) fed += piece + "/";
    EXPECT_EQ(Handed(growing.pieces), growing.handed) << fed;
  }
}

class FollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("orvane-follow-" + std::to_string(random()) + ".log");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  void Append(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::app) << bytes;
  }
  // What the follower printed since the last call.
  std::string Printed() {
    std::string printed = out_.str();
    out_.str({});
    return printed;
  }

  fs::path path_;
  std::ostringstream out_;
  const RecordSink print_ = [this](const LogRecord& record, size_t number) {
    PrintLogRecord(record, number, LogView{}, out_);
    return true;
  };
};

TEST_F(FollowerTest, ALastRecordIsPrintedOnceTheFileHasBeenQuietAndAnEarlierOneAtOnce) {
  LogFollower follower(path_.u8string(), {}, print_);
  const auto start = LogFollower::Clock::now();
  const auto quiet = LogFollower::kQuietBeforeWhole;
  Append(kText + "\r\nItogo\r\n");
  ASSERT_FALSE(follower.Look(start));
  EXPECT_EQ(Printed(), "");
  follower.Look(start + quiet - milliseconds(1));
  EXPECT_EQ(Printed(), "");
  follower.Look(start + quiet);
  EXPECT_EQ(Printed(), "record 1: " + kText + "\n  | Itogo\n");

  const auto later = start + 10 * quiet;
  Append(kOpen + "\r\n" + kText + "\r\n");
  follower.Look(later);
  EXPECT_EQ(Printed(), "record 2: " + kOpen + "\n");
  follower.Look(later + quiet);
  EXPECT_EQ(Printed(), "record 3: " + kText + "\n");
  follower.Look(later + 2 * quiet);
  EXPECT_EQ(Printed(), "");
}

// A look reads a bounded part of a large file, so that Ctrl+C is seen between looks; the
// next look comes at once while it is behind.
TEST_F(FollowerTest, ALargeLogIsReadOverSeveralLooksEachRecordOnce) {
  const std::string record = kText + "\r\n" + std::string(1000, 'x') + "\r\n";
  const size_t records = 3 * LogFollower::kBytesPerLook / record.size();
  std::string log;
  for (size_t i = 0; i < records; ++i) log += record;
  Append(log);
  size_t handed = 0;
  size_t lastNumber = 0;
  LogFollower follower(path_.u8string(), {}, [&](const LogRecord&, size_t number) {
    ++handed;
    lastNumber = number;
    return true;
  });
  const auto later = LogFollower::Clock::now() + LogFollower::kQuietBeforeWhole;
  int looks = 0;
  do {
    ASSERT_FALSE(follower.Look(later));
    ++looks;
  } while (follower.behind());
  EXPECT_EQ(looks, 3);
  follower.Look(later + LogFollower::kQuietBeforeWhole);  // the last record, once quiet
  EXPECT_EQ(handed, records);
  EXPECT_EQ(lastNumber, records);
}

// Bytes already read that are no longer there: a rewrite the size alone would not show.
TEST_F(FollowerTest, ALogRewrittenInPlaceIsReadAgainFromItsStartAfterANote) {
  FollowOptions options;
  options.note = [this](const std::string& note) { out_ << note << "\n"; };
  LogFollower follower(path_.u8string(), options, print_);
  const auto start = LogFollower::Clock::now();
  const auto quiet = LogFollower::kQuietBeforeWhole;
  Append(kOpen + "\r\n");
  follower.Look(start);
  follower.Look(start + quiet);
  EXPECT_EQ(Printed(), "record 1: " + kOpen + "\n");
  std::fstream(path_, std::ios::binary | std::ios::in | std::ios::out) << kText << "\r\n";
  follower.Look(start + 2 * quiet);
  follower.Look(start + 3 * quiet);
  EXPECT_EQ(Printed(), "-- " + path_.u8string() +
                           " was rewritten: reading it again from its start\nrecord 1: " + kText +
                           "\n");
}

TEST_F(FollowerTest, AFolderCannotBeFollowed) {
  LogFollower follower(fs::temp_directory_path().u8string(), {}, print_);
  const auto error = follower.Look(LogFollower::Clock::now());
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("it is a folder"), std::string::npos) << error->message;
}

}  // namespace
}  // namespace orvane::host
