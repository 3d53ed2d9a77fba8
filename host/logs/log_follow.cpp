/*
 * Turns repeated looks at a growing file into whole records for a sink. Each Look compares the
 * file the path names with the one held, drains and drops the old one if they differ, checks that
 * the bytes already read are still there, then feeds what was appended to the parser. offset_,
 * readHead_, readTail_ and parser_ describe one reading of one file, so Forget resets them
 * together.
 */
#include "host/logs/log_follow.h"

#include <algorithm>

namespace orvane::host {
namespace {

constexpr size_t kChunk = 64 * 1024;
// How much of the start and of the end of what has been read is kept to compare: a file
// rewritten in place differs from what was read in one of them.
constexpr size_t kComparedBytes = 4096;

}  // namespace

// NewParser reads options_ and path_, so both must be declared before parser_. The parser's
// callback holds `this`, so the follower must stay where it was built.
LogFollower::LogFollower(std::string path, FollowOptions options, RecordSink sink)
    : path_(std::move(path)),
      options_(std::move(options)),
      sink_(std::move(sink)),
      parser_(NewParser()),
      skipping_(options_.fromEnd) {}

std::optional<ReadError> LogFollower::Look(Clock::time_point now) {
  const bool firstLook = firstLook_;
  firstLook_ = false;
  behind_ = false;
  const FileLook named = LookAtPath(path_);
  if (file_.isOpen() && (named.state != FileLook::State::kPresent ||
                         named.identity != identity_)) {
    // Renamed away, deleted or replaced: what was appended to it before is read first.
    if (auto error = ReadAppended(now)) return error;
    // More of the old file is left than one look may read. It stays held, and the next look finds
    // the identities still differing and goes on draining it.
    if (behind_) return std::nullopt;
    file_.Close();
    identity_.clear();
    // Kept until Hold has the new file open, which may be many looks later.
    reopenNote_ = named.state == FileLook::State::kPresent ? "was replaced" : "appeared again";
    if (auto error = Forget()) return error;
  }
  if (named.state != FileLook::State::kPresent) {
    skipping_ = false;  // only the records there at the start are skipped
    if (firstLook && named.state == FileLook::State::kUnreadable) {
      return CannotRead(path_, named.reason);
    }
    NoteWaiting(named.reason);
    return std::nullopt;
  }
  if (!file_.isOpen() && !Hold()) return std::nullopt;
  const FileLook held = file_.Look();
  if (held.state != FileLook::State::kPresent) {
    NoteWaiting(held.reason);
    return std::nullopt;
  }
  waitingNoted_ = false;
  // A file shorter than what was read must have been cut; one as long or longer may still hold
  // other bytes, so those are compared.
  if (held.size < offset_) {
    if (auto error = StartAfresh("shrank")) return error;
  } else if (!StillAsRead()) {
    if (auto error = StartAfresh("was rewritten")) return error;
  }
  if (auto error = ReadAppended(now)) return error;
  if (behind_ || parser_.stopped()) return std::nullopt;
  if (skipping_) {
    // Finished while skipping_ is still set, so a last record handed over here is counted but kept
    // from the sink.
    parser_.Finish(false);
    skipping_ = false;
    const size_t skipped = parser_.recordsNumbered();
    Note("-- following " + path_ + " from its end, after " + std::to_string(skipped) +
         (skipped == 1 ? " record" : " records"));
  }
  if (now - lastGrowth_ >= kQuietBeforeWhole) return Qualified(parser_.Finish(false));
  return std::nullopt;
}

RecordParser LogFollower::NewParser() {
  // While skipping, the callback answers true without calling the sink, so the parser goes on and
  // numbers the records passed over.
  return RecordParser(
      [this](const LogRecord& record, size_t number) { return skipping_ || sink_(record, number); },
      options_.largestRecord, options_.passOverTooLarge, path_);
}

bool LogFollower::Hold() {
  const FileLook opened = file_.Open(path_);
  if (opened.state != FileLook::State::kPresent) {
    NoteWaiting(opened.reason);
    return false;
  }
  // Taken from the open file, not from the earlier look at the path, which may have named another
  // file by then.
  identity_ = opened.identity;
  if (!reopenNote_.empty()) {
    Note("-- " + path_ + " " + reopenNote_ + ": reading it again from its start");
    reopenNote_.clear();
  }
  return true;
}

std::optional<ReadError> LogFollower::ReadAppended(Clock::time_point now) {
  std::string bytes;
  for (size_t budget = kBytesPerLook; budget > 0 && !parser_.stopped();) {
    bytes.clear();
    std::string reason;
    if (!file_.ReadAt(offset_, std::min(kChunk, budget), bytes, reason)) {
      NoteWaiting(reason);
      return std::nullopt;
    }
    if (bytes.empty()) return std::nullopt;
    // Must come before offset_ moves on: Remember takes offset_ as the place where these bytes
    // start.
    Remember(bytes);
    offset_ += bytes.size();
    budget -= bytes.size();
    lastGrowth_ = now;
    if (auto error = parser_.Feed(bytes)) return Qualified(error);
  }
  // The budget ran out or the sink stopped. A file ending exactly at the budget counts as behind
  // too; the next look then reads nothing and clears it.
  behind_ = !parser_.stopped();
  return std::nullopt;
}

void LogFollower::Remember(std::string_view bytes) {
  if (offset_ < kComparedBytes) {
    // With 4000 bytes read before, a chunk of 1000 adds just its first 96 here.
    readHead_ += bytes.substr(0, kComparedBytes - static_cast<size_t>(offset_));
  }
  if (bytes.size() >= kComparedBytes) readTail_.clear();
  readTail_ += bytes.substr(bytes.size() - std::min(bytes.size(), kComparedBytes));
  // A tail of 3000 bytes and a chunk of 2000 make 5000, so the oldest 904 go.
  if (readTail_.size() > kComparedBytes) readTail_.erase(0, readTail_.size() - kComparedBytes);
}

bool LogFollower::StillAsRead() const {
  const auto holds = [this](uint64_t at, const std::string& expected) {
    std::string found;
    std::string reason;
    return file_.ReadAt(at, expected.size(), found, reason) && found == expected;
  };
  // With 10000 bytes read, the tail is compared from 10000 - 4096 = 5904. A failed read counts as
  // a difference, and before anything is read both strings are empty.
  return holds(0, readHead_) && holds(offset_ - readTail_.size(), readTail_);
}

std::optional<ReadError> LogFollower::Forget() {
  // The old parser is finished before it is replaced, so a record it still hands over reaches the
  // sink ahead of those of the new reading.
  auto error = parser_.Finish(false);
  parser_ = NewParser();
  offset_ = 0;
  readHead_.clear();
  readTail_.clear();
  return Qualified(error);
}

std::optional<ReadError> LogFollower::StartAfresh(const char* why) {
  auto error = Forget();
  Note("-- " + path_ + " " + why + ": reading it again from its start");
  return error;
}

std::optional<ReadError> LogFollower::Qualified(std::optional<ReadError> error) const {
  if (error) error = CannotRead(path_, error->message);
  return error;
}

void LogFollower::Note(const std::string& line) const {
  if (options_.note) options_.note(line);
}

void LogFollower::NoteWaiting(const std::string& reason) {
  // One wait gives one note, although looks go on; the flag is cleared when a look finds the held
  // file present.
  if (waitingNoted_) return;
  Note("-- waiting for " + path_ + ": " + reason);
  waitingNoted_ = true;
}

}  // namespace orvane::host
