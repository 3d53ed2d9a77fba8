// Reading a log of any size as a stream of records, in constant memory plus the largest
// record: each record goes to a sink as soon as it is whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/logs/log_records.h"
#include "host/logs/read_error.h"

namespace orvane::host {

// Takes one record and its number (records with a header count from 1; text before the first
// header comes with 0). Returns false to stop the reading, e.g. when the output fails.
using RecordSink = std::function<bool(const LogRecord& record, size_t number)>;

// A record of more than this many bytes of the log (its lines with their CR LF, each line
// counting at least 32, what holding a line takes) is refused rather than held: the
// component's documents are far smaller, and a file that is no log (/dev/zero) must not take
// all memory. Held, a record takes up to three times its bytes (UTF-8 for Windows-1251).
constexpr size_t kLargestRecordBytes = size_t{32} << 20;

struct StreamOptions {
  uint64_t from = 0;  // the offset to start at, the start of a record: what came before is not read
  size_t largestRecord = kLargestRecordBytes;
  // A record too large to hold comes to the sink without its lines, LogRecord::refused saying
  // why, and the reading goes on at the next header. Otherwise, and always for text before
  // the first header, it ends the reading with a ReadError.
  bool passOverTooLarge = false;
};

// Reads the log at a UTF-8 path from `options.from` to its end, handing each record to the
// sink once the next header (or the end) has come. A record too large to hold is a ReadError
// that names it, or passed over (options.passOverTooLarge); a file that cannot be read is a
// ReadError. Stopping through the sink is no error.
std::optional<ReadError> ReadLogRecords(const std::string& path, const RecordSink& sink,
                                        const StreamOptions& options = {});

// The last `count` records of the log at a UTF-8 path, found by reading from its end, handed
// over in file order, each numbered by its place counted back from the end (the last is 1).
// A file that cannot be read from its end (a FIFO, a device) is a ReadError.
std::optional<ReadError> ReadLastLogRecords(const std::string& path, size_t count,
                                            const RecordSink& sink,
                                            size_t largestRecord = kLargestRecordBytes);

// Where the log readers say how they read a log saved otherwise than the component writes
// it: one line without its end, once for each reading. orvane-host sends it to standard
// error; unset, nothing is said.
void SetLogNotes(std::function<void(const std::string& note)> notes);

// The records of log bytes as they come, in pieces of any size: the reader behind the calls
// above and behind the follower. A record is handed over once the next header line has come
// whole, or when the owner says the log ends. Each record is read in the encoding its header
// is written in: the component's Windows-1251, or UTF-8 in a copy saved anew (said once in a
// note naming `logName`); a UTF-8 byte-order mark at the start is passed over, and said too.
class RecordParser {
 public:
  RecordParser(RecordSink sink, size_t largestRecord, bool passOverTooLarge = false,
               std::string logName = "the log");

  // The next bytes of the log. An error for a record that grows too large to hold.
  std::optional<ReadError> Feed(std::string_view bytes);
  // Hands over the record being read, if any. `takeUnendedLine`: a last line without its
  // CR LF belongs to it (the log ends there); otherwise the record is only handed over when
  // it ends with CR LF, since its last line may still be being written.
  std::optional<ReadError> Finish(bool takeUnendedLine);

  bool stopped() const { return stopped_; }
  size_t recordsNumbered() const { return recordsNumbered_; }
  // Bytes have come, but not one header the component writes.
  bool metNoComponentRecord() const { return fed_ > 0 && componentRecords_ == 0; }
  // The parser resumes a reading that has said how it reads the log: nothing is said again.
  void SaidAlready() { utf8Noted_ = markNoted_ = true; }

 private:
  void TakeEncoding(std::optional<LogEncoding> encoding);
  void MarkUnended(bool cutInALine);
  std::optional<ReadError> HoldOpen(std::string_view bytes);
  std::optional<ReadError> TakeOpenLine(std::string_view end);
  std::optional<ReadError> TakeLine(std::string_view line, size_t length);
  std::optional<ReadError> Deliver();
  std::optional<ReadError> Refuse();
  std::string TooLargeWhy() const;
  ReadError TooLarge() const;
  ReadError MemoryShort() const;
  std::string RecordName() const;

  RecordSink sink_;
  size_t largestRecord_;
  bool passOverTooLarge_;
  bool passingOver_ = false;  // the record is too large: its lines are dropped as they come
  LogRecord record_;
  bool haveRecord_ = false;
  size_t recordBytes_ = 0;    // the log's bytes of the record being read, its open line too
  uint64_t recordStart_ = 0;  // where in the bytes fed the record being read starts
  uint64_t fed_ = 0;          // how many bytes have been fed
  std::string openLine_;      // a line whose CR LF has not come yet (passing over: its start)
  size_t openLength_ = 0;     // the open line's bytes, those dropped too
  size_t recordsNumbered_ = 0;
  bool stopped_ = false;
  std::string logName_;
  LogEncoding encoding_ = LogEncoding::kWindows1251;  // of the latest header the component writes
  size_t componentRecords_ = 0;  // records under a header the component writes
  bool byteOrderMark_ = false;  // one came at the start, and was passed over
  bool utf8Noted_ = false;
  bool markNoted_ = false;
};

// The error for a log read to its end that held bytes but not one record the component
// writes: a wrong file, or one saved in an encoding not known, must not pass for a clean log.
std::optional<ReadError> NoLogRecords(const std::string& path, const RecordParser& parser);

}  // namespace orvane::host
