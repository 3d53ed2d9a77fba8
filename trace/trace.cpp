// The trace table, the log record's bytes and the log writer: the same on every platform.
#include "trace/trace.h"

#include "trace/platform.h"
#include "trace/testing.h"

namespace orvane {

namespace {

// 15 hyphens, the operation's title in Windows-1251 and 17 hyphens, whatever the system's
// code page: the log's readers look for exactly these bytes.
#define ORVANE_TRACE_HEADER(title) "---------------" title "-----------------"

constexpr TraceEntry kTraceTable[] = {
    // Открытие смены
    {15, ORVANE_TRACE_HEADER("\xCE\xF2\xEA\xF0\xFB\xF2\xE8\xE5 \xF1\xEC\xE5\xED\xFB"), -1},
    // Закрытие смены
    {16, ORVANE_TRACE_HEADER("\xC7\xE0\xEA\xF0\xFB\xF2\xE8\xE5 \xF1\xEC\xE5\xED\xFB"), -1},
    // Выполненна операция выемки(внесения)
    {17,
     ORVANE_TRACE_HEADER("\xC2\xFB\xEF\xEE\xEB\xED\xE5\xED\xED\xE0 \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xFF"
                         " \xE2\xFB\xE5\xEC\xEA\xE8(\xE2\xED\xE5\xF1\xE5\xED\xE8\xFF)"),
     -1},
    // Фискализация чека
    {18, ORVANE_TRACE_HEADER("\xD4\xE8\xF1\xEA\xE0\xEB\xE8\xE7\xE0\xF6\xE8\xFF \xF7\xE5\xEA\xE0"), 2},
    // Печать текста
    {19, ORVANE_TRACE_HEADER("\xCF\xE5\xF7\xE0\xF2\xFC \xF2\xE5\xEA\xF1\xF2\xE0"), 1},
    // Фискализация чека коррекции
    {20,
     ORVANE_TRACE_HEADER("\xD4\xE8\xF1\xEA\xE0\xEB\xE8\xE7\xE0\xF6\xE8\xFF \xF7\xE5\xEA\xE0"
                         " \xEA\xEE\xF0\xF0\xE5\xEA\xF6\xE8\xE8"),
     1},
};

#undef ORVANE_TRACE_HEADER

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

const TraceEntry* FindTraceEntry(long method) {
  for (const TraceEntry& entry : kTraceTable) {
    if (entry.method == method) return &entry;
  }
  return nullptr;
}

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
