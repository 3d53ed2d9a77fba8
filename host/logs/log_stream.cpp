#include "host/logs/log_stream.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <vector>

#include "host/logs/files.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kChunk = 64 * 1024;
// A header line is a title between hyphens: one longer than this is taken for no header when
// the log is searched from its end.
constexpr size_t kLongestHeader = 64 * 1024;
constexpr size_t kMiB = size_t{1} << 20;

// What a line of the log counts toward its record's limit: its bytes with the CR LF, and at
// least what holding a line takes, a string of its own, on every build alike.
constexpr size_t kLeastLineCost = 32;
static_assert(sizeof(std::string) <= kLeastLineCost);
size_t LineCost(size_t lineLength) { return std::max(lineLength + kLineEnd.size(), kLeastLineCost); }

std::function<void(const std::string& note)>& LogNotes() {
  static std::function<void(const std::string& note)> notes;
  return notes;
}

void Note(const std::string& note) {
  if (LogNotes()) LogNotes()(note);
}

// A parser's error said of the file.
std::optional<ReadError> Qualified(const std::string& path, std::optional<ReadError> error) {
  if (!error) return error;
  return CannotRead(path, error->message);
}

// Feeds the parser what is left of the file, then tells it the log ends.
std::optional<ReadError> FeedToEnd(const std::string& path, std::ifstream& file,
                                   RecordParser& parser) {
  std::vector<char> buffer(kChunk);
  while (!parser.stopped()) {
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<size_t>(file.gcount());
    if (got == 0) break;
    if (auto error = parser.Feed(std::string_view(buffer.data(), got))) {
      return Qualified(path, error);
    }
  }
  if (file.bad()) return CannotRead(path, "read error");
  if (parser.stopped()) return std::nullopt;
  if (auto error = Qualified(path, parser.Finish(true))) return error;
  if (parser.stopped()) return std::nullopt;
  return NoLogRecords(path, parser);
}

// Reads up to `length` bytes at `offset`.
std::string ReadAt(std::ifstream& file, uint64_t offset, size_t length) {
  std::string bytes(length, '\0');
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(length));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

// Whether the line starting `at` bytes into a chunk of the file read from `first` is a header.
// Most lines are told apart by their first bytes; one that goes on past the chunk is read on,
// as far as a header may reach.
bool HeaderStartsAt(std::ifstream& file, std::string_view chunk, size_t at, uint64_t first,
                    uint64_t size) {
  constexpr std::string_view kOpening = "---------------";
  std::string_view line = chunk.substr(at);
  if (line.substr(0, kOpening.size()) != kOpening.substr(0, line.size())) return false;
  size_t end = line.find(kLineEnd);
  std::string readOn;
  if (end == std::string_view::npos && first + chunk.size() < size) {
    const uint64_t start = first + at;
    const uint64_t length = std::min<uint64_t>(kLongestHeader, size - start);
    readOn = ReadAt(file, start, static_cast<size_t>(length));
    line = readOn;
    end = line.find(kLineEnd);
    if (end == std::string_view::npos && start + line.size() < size) return false;
  }
  return IsHeaderLine(line.substr(0, end));
}

struct LastHeaders {
  uint64_t earliest = 0;  // where the earliest of them starts
  size_t found = 0;
};

// The last `wanted` header lines of a file, found by reading it backwards a chunk at a time.
// A line starts at the file's start or after a CR LF; each chunk reaches two bytes into the
// one after it, so that a CR LF across their border is seen.
LastHeaders FindLastHeaders(std::ifstream& file, uint64_t size, size_t wanted) {
  LastHeaders headers;
  const auto take = [&headers](uint64_t start) {
    headers.earliest = start;
    ++headers.found;
  };
  for (uint64_t top = size; top > 0 && headers.found < wanted;) {  // lines starting below top
    const uint64_t first = top > kChunk ? top - kChunk : 0;
    const uint64_t end = std::min(top + 2, size);
    const std::string bytes = ReadAt(file, first, static_cast<size_t>(end - first));
    const std::string_view chunk(bytes);
    const size_t below = static_cast<size_t>(top - first);
    // A CR LF at `end` starts a line at end + 2, which must lie below top.
    for (size_t lineEnd = below >= 3 ? chunk.rfind(kLineEnd, below - 3) : std::string_view::npos;
         lineEnd != std::string_view::npos && headers.found < wanted;
         lineEnd = lineEnd == 0 ? std::string_view::npos : chunk.rfind(kLineEnd, lineEnd - 1)) {
      if (HeaderStartsAt(file, chunk, lineEnd + 2, first, size)) take(first + lineEnd + 2);
    }
    // The first line starts at the file's start, behind a byte-order mark if there is one.
    const size_t firstLine =
        chunk.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark ? kUtf8ByteOrderMark.size()
                                                                          : 0;
    if (first == 0 && headers.found < wanted && HeaderStartsAt(file, chunk, firstLine, 0, size)) {
      take(0);
    }
    top = first == 0 ? 0 : first + 2;
  }
  return headers;
}

}  // namespace

void SetLogNotes(std::function<void(const std::string& note)> notes) {
  LogNotes() = std::move(notes);
}

RecordParser::RecordParser(RecordSink sink, size_t largestRecord, bool passOverTooLarge,
                           std::string logName)
    : sink_(std::move(sink)),
      largestRecord_(largestRecord),
      passOverTooLarge_(passOverTooLarge),
      logName_(std::move(logName)) {}

std::optional<ReadError> RecordParser::Feed(std::string_view bytes) {
  try {
    while (!bytes.empty() && !stopped_) {
      // A CR LF split between two pieces.
      if (openLength_ > 0 && openLine_.back() == '\r' && bytes.front() == '\n') {
        openLine_.pop_back();
        --openLength_;
        bytes.remove_prefix(1);
        if (auto error = TakeOpenLine({})) return error;
        continue;
      }
      const size_t end = bytes.find(kLineEnd);
      if (end == std::string_view::npos) return HoldOpen(bytes);
      const std::string_view line = bytes.substr(0, end);
      if (auto error = openLength_ == 0 ? TakeLine(line, line.size()) : TakeOpenLine(line)) {
        return error;
      }
      bytes.remove_prefix(end + kLineEnd.size());
    }
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return MemoryShort();
  }
}

std::optional<ReadError> RecordParser::Finish(bool takeUnendedLine) {
  try {
    const bool cutInALine = openLength_ > 0;
    if (cutInALine) {
      if (!takeUnendedLine) return std::nullopt;
      if (auto error = TakeOpenLine({})) return error;
    }
    if (takeUnendedLine) MarkUnended(cutInALine);
    return Deliver();
  } catch (const std::bad_alloc&) {
    return MemoryShort();
  }
}

// The start of a line whose CR LF has not come. Passing over a record, only what could still
// be a header is kept; of a longer line its last byte, which may be the CR of a CR LF split
// between pieces.
std::optional<ReadError> RecordParser::HoldOpen(std::string_view bytes) {
  openLength_ += bytes.size();
  if (!passingOver_ && recordBytes_ + LineCost(openLength_) > largestRecord_) {
    if (auto error = Refuse()) return error;
  }
  if (!passingOver_ || openLength_ <= kLongestHeader) {
    openLine_ += bytes;
  } else {
    openLine_ = std::string(1, bytes.back());
  }
  return std::nullopt;
}

// The open line, ended by `end`, the bytes before its CR LF in the latest piece.
std::optional<ReadError> RecordParser::TakeOpenLine(std::string_view end) {
  const size_t length = openLength_ + end.size();
  const bool kept = openLine_.size() == openLength_ && (!passingOver_ || length <= kLongestHeader);
  if (kept) openLine_.append(end).append(kLineEnd);
  const std::string_view line =
      kept ? std::string_view(openLine_).substr(0, openLine_.size() - kLineEnd.size()) : "";
  std::optional<ReadError> error = TakeLine(line, length);
  openLine_.clear();
  openLength_ = 0;
  return error;
}

// A line of `length` bytes; `line` holds them all, followed by its CR LF where it is read,
// unless it is passed over, too long to be a header.
std::optional<ReadError> RecordParser::TakeLine(std::string_view line, size_t length) {
  const uint64_t lineStart = fed_;
  fed_ += length + kLineEnd.size();
  if (lineStart == 0 && line.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
    line.remove_prefix(kUtf8ByteOrderMark.size());
    length -= kUtf8ByteOrderMark.size();
    byteOrderMark_ = true;
  }
  if (line.size() == length && IsHeaderLine(line)) {
    TakeEncoding(ComponentHeaderEncoding(line));
    if (record_.header.empty()) record_.encoding = encoding_;  // text before the first header
    if (auto error = Deliver()) return error;
    if (stopped_) return std::nullopt;
    record_.encoding = encoding_;
    AppendLogText(line, encoding_, Decoding::kText, record_.header);
    ++recordsNumbered_;
  } else if (passingOver_) {
    return std::nullopt;
  } else {
    record_.documentBytes.append(line.data(), line.size() + kLineEnd.size());
  }
  if (!haveRecord_) recordStart_ = lineStart;
  haveRecord_ = true;
  recordBytes_ += LineCost(length);
  if (recordBytes_ > largestRecord_) return Refuse();
  return std::nullopt;
}

std::optional<ReadError> RecordParser::Deliver() {
  if (!haveRecord_) return std::nullopt;
  const size_t number = record_.header.empty() ? 0 : recordsNumbered_;
  bool goOn = false;
  try {
    goOn = sink_(record_, number);
  } catch (const std::bad_alloc&) {
    return MemoryShort();
  }
  // Emptied, not made anew: the next record takes the room this one had.
  record_.header.clear();
  record_.documentBytes.clear();
  record_.refused.clear();
  record_.unended = false;
  haveRecord_ = false;
  passingOver_ = false;
  recordBytes_ = 0;
  stopped_ = !goOn;
  return std::nullopt;
}

// A header line: one the component writes tells the encoding of its record and of those after
// it, up to the next such header. Saying once how the log is read.
void RecordParser::TakeEncoding(std::optional<LogEncoding> encoding) {
  if (!encoding) return;
  ++componentRecords_;
  encoding_ = *encoding;
  const std::string savedAnew = ", which the component never writes: an editor or a copy step "
                                "saved the log anew";
  if (encoding_ == LogEncoding::kUtf8 && !utf8Noted_) {
    Note(logName_ + " is in UTF-8" + (byteOrderMark_ ? " behind a byte-order mark" : "") +
         savedAnew + "; it is read as UTF-8");
    utf8Noted_ = markNoted_ = true;
  } else if (byteOrderMark_ && !markNoted_) {
    Note(logName_ + " starts with a UTF-8 byte-order mark" + savedAnew +
         "; the mark is passed over");
    markNoted_ = true;
  }
}

// At the log's end, whether the record being read is whole: the component ends each of its
// lines with CR LF, and writes a document's header and its lines apart.
void RecordParser::MarkUnended(bool cutInALine) {
  if (!haveRecord_ || record_.header.empty() || !record_.refused.empty()) return;
  const bool documentDue =
      record_.documentBytes.empty() && CarriesDocument(HeaderTitle(record_.header));
  record_.unended = documentDue || (cutInALine && !record_.documentBytes.empty());
}

// A record grown too large: an error, or, passing over, the record without its lines. Text
// before the first header is no record to pass over: a file that is no log ends there.
std::optional<ReadError> RecordParser::Refuse() {
  if (!passOverTooLarge_ || !haveRecord_ || record_.header.empty()) return TooLarge();
  record_.refused = TooLargeWhy() + ", from byte " + std::to_string(recordStart_);
  std::string().swap(record_.documentBytes);
  passingOver_ = true;
  return std::nullopt;
}

std::string RecordParser::TooLargeWhy() const {
  const std::string mebibytes =
      largestRecord_ % kMiB == 0 ? ", " + std::to_string(largestRecord_ / kMiB) + " MiB" : "";
  return "too large to hold (more than " + std::to_string(largestRecord_) +
         " bytes of the log" + mebibytes + ")";
}

ReadError RecordParser::TooLarge() const { return {RecordName() + " is " + TooLargeWhy()}; }

ReadError RecordParser::MemoryShort() const {
  return {RecordName() + " is too large to hold: the memory ran out"};
}

std::string RecordParser::RecordName() const {
  const uint64_t start = haveRecord_ ? recordStart_ : fed_;
  const std::string at = " (from byte " + std::to_string(start) + ")";
  if (haveRecord_ && !record_.header.empty()) {
    return "record " + std::to_string(recordsNumbered_) + at;
  }
  if (recordsNumbered_ == 0) return "the text before the first record" + at;
  return "the text after record " + std::to_string(recordsNumbered_) + at;
}

std::optional<ReadError> ReadLogRecords(const std::string& path, const RecordSink& sink,
                                        const StreamOptions& options) {
  std::ifstream file;
  if (auto error = OpenFile(path, file)) return error;
  if (options.from > 0 && !file.seekg(static_cast<std::streamoff>(options.from))) {
    return CannotRead(path, "cannot go to byte " + std::to_string(options.from));
  }
  RecordParser parser(sink, options.largestRecord, options.passOverTooLarge, path);
  return FeedToEnd(path, file, parser);
}

std::optional<ReadError> ReadLastLogRecords(const std::string& path, size_t count,
                                            const RecordSink& sink, size_t largestRecord) {
  if (NamesSpecialFile(path)) {
    return CannotRead(path, "it is not a file that can be read from its end");
  }
  std::error_code status;
  const fs::path name = fs::u8path(path);
  std::ifstream file;
  if (auto error = OpenFile(path, file)) return error;
  const uint64_t size = fs::file_size(name, status);
  if (status) return CannotRead(path, status.message());
  if (count == 0) return std::nullopt;
  const LastHeaders headers = FindLastHeaders(file, size, count);
  const size_t found = headers.found;
  file.clear();
  if (!file.seekg(static_cast<std::streamoff>(found == count ? headers.earliest : 0))) {
    return CannotRead(path, "cannot go back in it");
  }
  RecordParser parser(
      [&sink, found](const LogRecord& record, size_t number) {
        return sink(record, number == 0 ? 0 : found + 1 - number);
      },
      largestRecord, false, path);
  return FeedToEnd(path, file, parser);
}

std::optional<ReadError> NoLogRecords(const std::string& path, const RecordParser& parser) {
  if (!parser.metNoComponentRecord()) return std::nullopt;
  return ReadError{path + " holds no log records"};
}

}  // namespace orvane::host
