// The log record's bytes and the log writer: the same on every platform.
#include "trace/trace.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "trace/platform.h"
#include "trace/testing.h"

namespace orvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

constexpr WideView kLogAccessNotice = u"Ошибка доступа к лог файлу.";

TrayBalloonFunction trayBalloon = &ShowTrayBalloon;

// A path with a zero inside would reach the file system cut short, naming another file.
bool NamesAFile(const WideString& path) {
  return !path.empty() && path.find(u'\0') == WideString::npos;
}

// The stated length is planned for up to this many units (far beyond any receipt): a host
// that states more than its text holds costs no more room than that, and a text longer than
// planned grows the block as it is read.
constexpr size_t kMostPlannedUnits = size_t{1} << 22;

// One block for the whole record, sized from the document's stated length: no block is
// grown and copied while the record forms. Where that much cannot be had, the record starts
// small and grows. False when memory ran out: a record cut short is never written.
bool FormLogRecord(std::string_view header, const WCHAR_T* document, size_t documentUnits,
                   RecordBuffer& record) {
  const size_t planned = documentUnits < kMostPlannedUnits ? documentUnits : kMostPlannedUnits;
  const size_t framing = header.size() + 2 * kLineEnd.size();
  if (!record.Reserve(framing + (document ? DocumentRoom(planned) : 0)) &&
      !record.Reserve(framing + (document ? DocumentRoom(0) : 0))) {
    return false;
  }
  record.Append(header);
  record.Append(kLineEnd);
  if (!document) return true;
  if (!AppendDocument(document, record) || !record.Reserve(kLineEnd.size())) return false;
  record.Append(kLineEnd);
  return true;
}

}  // namespace

bool RecordBuffer::Reserve(size_t bytes) {
  if (Room() >= bytes) return true;
  const size_t capacity = std::max(size_ + bytes, 2 * capacity_);
  void* grown = block_ == inline_ ? std::malloc(capacity) : std::realloc(block_, capacity);
  if (!grown) return false;
  if (block_ == inline_) std::memcpy(grown, inline_, size_);
  block_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return true;
}

void RecordBuffer::Append(std::string_view bytes) {
  std::memcpy(end(), bytes.data(), bytes.size());
  size_ += bytes.size();
}

LogFile::LogFile(WideString path) : path_(std::move(path)) {
  if (!NamesAFile(path_) || !ToSystemFileName(path_, name_)) name_.clear();
}

void WriteTraceRecord(const LogFile& log, std::string_view header, const WCHAR_T* document,
                      TrayTarget tray, size_t documentUnits) {
  RecordBuffer record;
  if (!log.name().empty() && FormLogRecord(header, document, documentUnits, record) &&
      AppendToLogFile(log.name(), record.bytes())) {
    return;
  }
  trayBalloon(tray.window, tray.icon, kLogAccessNotice);
}

TrayBalloonFunction ReplaceTrayBalloonForTesting(TrayBalloonFunction replacement) {
  TrayBalloonFunction previous = trayBalloon;
  trayBalloon = replacement;
  return previous;
}

}  // namespace orvane
