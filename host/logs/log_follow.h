// `orvane-host log --follow FILE`: a log's records as the component appends them, in the
// spirit of tail -f, until Ctrl+C.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "host/logs/log_records.h"
#include "host/logs/read_error.h"

namespace orvane::host {

struct FollowOptions {
  bool fromEnd = false;  // skip the records already in the file
  LogView view;
};

// Follows one log, a look at a time. A record is printed once it is whole and never in
// parts: when the next header line has arrived, or when it ends with CR LF and the file has
// not grown for a moment. A missing file is waited for; a file that is replaced or shrinks is
// read again from its start, after a line that says so.
class LogFollower {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the file must stay as it is before a last record ending with CR LF counts as
  // whole: a reader may see a record that is still being written, cut at one of its lines.
  static constexpr Clock::duration kQuietBeforeWhole = std::chrono::milliseconds(200);

  LogFollower(std::string path, FollowOptions options, std::ostream& out);

  // Looks at the file once and prints what has become whole. An error only when the very
  // first look finds a file that cannot be read, such as a folder.
  std::optional<ReadError> Look(Clock::time_point now);

 private:
  void NoteWaiting(const std::string& reason);
  void Forget();
  std::nullopt_t StartAfresh(const char* why);
  void TakeWholeRecords(bool writerDone, bool print);

  const std::string path_;
  const FollowOptions options_;
  std::ostream& out_;
  bool firstLook_ = true;
  bool waitingNoted_ = false;
  bool lostFile_ = false;       // a file was read, then went missing
  std::string identity_;        // the file being read; empty while there is none
  uint64_t offset_ = 0;         // how much of it has been read
  std::string pending_;         // read, not yet printed: a record that may still be growing
  size_t recordsNumbered_ = 0;  // records of this file numbered so far
  Clock::time_point lastGrowth_{};
};

}  // namespace orvane::host
