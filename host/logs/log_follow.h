// Following a log as the component appends to it, in the spirit of tail -F: for
// `orvane-host log --follow` and any other view of records as they arrive.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/logs/followed_file.h"
#include "host/logs/log_stream.h"
#include "host/logs/read_error.h"

namespace orvane::host {

struct FollowOptions {
  bool fromEnd = false;  // skip the records already in the file
  // Takes each line about the file rather than its records (waiting for it, reading it again
  // from its start), without a line end. Lines begin with "-- ".
  std::function<void(const std::string& note)> note;
  size_t largestRecord = kLargestRecordBytes;
  bool passOverTooLarge = false;  // as StreamOptions has it
};

// Follows one log, a look at a time, handing each record to a sink once it is whole and
// never in parts: when the next header line has arrived, or when it ends with CR LF and the
// file has not grown for a moment. A missing file is waited for. A file renamed away or
// deleted is read to its end first; a file that is replaced, shrinks or is rewritten in place
// (the bytes already read are no longer there) is read again from its start, after a note.
class LogFollower {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the file must stay as it is before a last record ending with CR LF counts as
  // whole: a reader may see a record that is still being written, cut at one of its lines.
  static constexpr Clock::duration kQuietBeforeWhole = std::chrono::milliseconds(200);
  // The most one look reads, so that a look at a large file ends soon (Ctrl+C is seen
  // between looks); behind() then asks for the next look at once.
  static constexpr size_t kBytesPerLook = size_t{4} << 20;

  LogFollower(std::string path, FollowOptions options, RecordSink sink);

  // Looks at the file once and hands over what has become whole. An error when the very
  // first look finds a file that cannot be read, such as a folder, or a record too large.
  std::optional<ReadError> Look(Clock::time_point now);
  // The last look stopped before the file's end.
  bool behind() const { return behind_; }
  // The sink asked to stop.
  bool stopped() const { return parser_.stopped(); }

 private:
  RecordParser NewParser();
  bool Hold();
  std::optional<ReadError> ReadAppended(Clock::time_point now);
  void Remember(std::string_view bytes);
  bool StillAsRead() const;
  std::optional<ReadError> Forget();
  std::optional<ReadError> StartAfresh(const char* why);
  std::optional<ReadError> Qualified(std::optional<ReadError> error) const;
  void Note(const std::string& line) const;
  void NoteWaiting(const std::string& reason);

  const std::string path_;
  const FollowOptions options_;
  const RecordSink sink_;
  RecordParser parser_;
  HeldFile file_;
  std::string identity_;     // the file held; empty while there is none
  uint64_t offset_ = 0;      // how much of it has been read
  std::string readHead_;     // its first bytes read, and its last, to tell a rewrite by
  std::string readTail_;
  std::string reopenNote_;   // what to say when a file is held again after one was let go
  bool firstLook_ = true;
  bool skipping_ = false;    // reading past the records there at the start (fromEnd)
  bool waitingNoted_ = false;
  bool behind_ = false;
  Clock::time_point lastGrowth_{};
};

}  // namespace orvane::host
