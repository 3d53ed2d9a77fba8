#include "host/logs/log_follow.h"

#include "host/logs/followed_file.h"

namespace orvane::host {

LogFollower::LogFollower(std::string path, FollowOptions options, std::ostream& out)
    : path_(std::move(path)), options_(options), out_(out) {}

std::optional<ReadError> LogFollower::Look(Clock::time_point now) {
  std::string appended;
  const FileLook look = LookAtFile(path_, offset_, appended);
  const bool firstLook = firstLook_;
  firstLook_ = false;
  switch (look.state) {
    case FileLook::State::kUnreadable:
      if (firstLook) return ReadError{"cannot read " + path_ + ": " + look.reason};
      NoteWaiting(look.reason);
      return std::nullopt;
    case FileLook::State::kMissing:
      lostFile_ = lostFile_ || !identity_.empty();
      Forget();
      NoteWaiting(look.reason);
      return std::nullopt;
    case FileLook::State::kPresent:
      break;
  }
  waitingNoted_ = false;
  if (!identity_.empty() && look.identity != identity_) return StartAfresh("was replaced");
  if (look.size < offset_) return StartAfresh("shrank");
  if (lostFile_) {
    out_ << "-- " << path_ << " appeared again: reading it again from its start\n";
    lostFile_ = false;
  }
  identity_ = look.identity;
  if (!appended.empty()) {
    pending_ += appended;
    offset_ += appended.size();
    lastGrowth_ = now;
  }
  if (firstLook && options_.fromEnd) {
    TakeWholeRecords(true, false);
    out_ << "-- following " << path_ << " from its end, after " << recordsNumbered_
         << (recordsNumbered_ == 1 ? " record" : " records") << "\n";
  }
  TakeWholeRecords(now - lastGrowth_ >= kQuietBeforeWhole, true);
  return std::nullopt;
}

void LogFollower::NoteWaiting(const std::string& reason) {
  if (waitingNoted_) return;
  out_ << "-- waiting for " << path_ << ": " << reason << "\n";
  waitingNoted_ = true;
}

// Drops the file read so far. Nothing more can follow its last record, so that one is
// printed if it ends as a whole record does.
void LogFollower::Forget() {
  TakeWholeRecords(true, true);
  identity_.clear();
  offset_ = 0;
  pending_.clear();
  recordsNumbered_ = 0;
}

// The next look reads the file from its start.
std::nullopt_t LogFollower::StartAfresh(const char* why) {
  Forget();
  out_ << "-- " << path_ << " " << why << ": reading it again from its start\n";
  lostFile_ = false;
  return std::nullopt;
}

void LogFollower::TakeWholeRecords(bool writerDone, bool print) {
  const size_t whole = WholeRecordsLength(pending_, writerDone);
  if (whole == 0) return;
  for (const LogRecord& record : ParseLog(std::string_view(pending_).substr(0, whole))) {
    if (!record.header.empty()) ++recordsNumbered_;
    if (print) PrintLogRecord(record, recordsNumbered_, options_.view, out_);
  }
  pending_.erase(0, whole);
}

}  // namespace orvane::host
