// The trace table, the log record's bytes and the log writer: the same on every platform.
#include "trace/trace.h"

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

// Each line feed of text is stored as CR LF; every other byte as it is.
void AppendLinesWithCrLf(std::string& record, std::string_view text) {
  for (size_t lineFeed; (lineFeed = text.find('\n')) != std::string_view::npos;) {
    record.append(text.data(), lineFeed);
    record += kLineEnd;
    text.remove_prefix(lineFeed + 1);
  }
  record += text;
}

}  // namespace

std::string FormLogRecord(std::string_view header, const WideView* document) {
  const std::string text = document ? WideToAnsi(*document) : std::string();
  std::string record;
  // One allocation as a rule: the header, the text, a CR for one byte in eight, line ends.
  record.reserve(header.size() + text.size() + text.size() / 8 + 2 * kLineEnd.size());
  record += header;
  record += kLineEnd;
  if (document) {
    AppendLinesWithCrLf(record, text);
    record += kLineEnd;
  }
  return record;
}

void WriteTraceRecord(const WideString& path, std::string_view header, const WideView* document,
                      TrayTarget tray) {
  if (NamesAFile(path) && AppendToLogFile(path, FormLogRecord(header, document))) return;
  trayBalloon(tray.window, tray.icon, kLogAccessNotice);
}

TrayBalloonFunction ReplaceTrayBalloonForTesting(TrayBalloonFunction replacement) {
  TrayBalloonFunction previous = trayBalloon;
  trayBalloon = replacement;
  return previous;
}

}  // namespace orvane
