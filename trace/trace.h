// The operation trace: the log record, the console echo and the notice.
// Common code forms everything it can; the platform files (one per OS and concern) only
// append bytes, convert code pages, drive a console and show a notice.
#pragma once

#include <string>
#include <string_view>

#include "component/wide.h"

namespace orvane {

// What one traced method leaves behind (methods 15 to 20).
struct TraceEntry {
  long method;
  std::string_view header;  // fixed Windows-1251 bytes
  int documentParam;        // parameter holding the document, -1 for a header-only record
};

// 15 hyphens, the operation's title in Windows-1251 and 17 hyphens, whatever the system's
// code page: the log's readers look for exactly these bytes.
#define ORVANE_TRACE_HEADER(title) "---------------" title "-----------------"

inline constexpr TraceEntry kTraceTable[] = {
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

// The trace entry of a method, or null for a method that is never traced. The call slots
// take it from their table of methods, made when the component is compiled.
constexpr const TraceEntry* FindTraceEntry(long method) {
  for (const TraceEntry& entry : kTraceTable) {
    if (entry.method == method) return &entry;
  }
  return nullptr;
}

// Owner window and icon that every notice carries.
struct TrayTarget {
  void* window;
  void* icon;
};

// The console handles an echo takes; owned: the component created the console itself.
struct ConsoleHandles {
  void* out = nullptr;
  void* in = nullptr;
  bool owned = false;
};

// The name the system opens a file by: the host's own UTF-16 on Windows, UTF-8 on Linux.
#if defined(_WIN32)
using SystemFileName = WideString;
#else
using SystemFileName = std::string;
#endif

// The log file that LoggingFile names: the path as the host set it, read back as it was,
// and the name the system opens, made once here rather than for every record. A path that
// names no file (empty, with a zero inside, or with no exact form in the system's encoding)
// has no name: each record then shows the notice.
class LogFile {
 public:
  LogFile() = default;
  LogFile(WideString path);  // implicit: the property's text is the log file
  const WideString& path() const { return path_; }
  const SystemFileName& name() const { return name_; }

 private:
  WideString path_;
  SystemFileName name_;
};

// Appends one record to the log file: the header, CR LF and, with a document (a host
// string, read up to its terminator), its 8-bit text with each line feed stored as CR LF,
// and CR LF. documentUnits is the document's length as the host states it: the record is
// sized for it once (0: not known; a text longer than stated is still read whole). On any
// failure to form or store it the log-access balloon is shown. Nothing is reported back.
void WriteTraceRecord(const LogFile& log, std::string_view header, const WCHAR_T* document,
                      TrayTarget tray, size_t documentUnits = 0);

// The text in the system's 8-bit code page, in place of what ansi held; its capacity is
// used again, so a buffer kept from call to call is not allocated anew.
void WideToAnsi(WideView text, std::string& ansi);

inline std::string WideToAnsi(WideView text) {
  std::string ansi;
  WideToAnsi(text, ansi);
  return ansi;
}

// Shows the document and the prompt, waits for a completed input line, releases the console.
void EchoToConsole(ConsoleHandles& console, WideView document);

// Disconnect: forgets the echo's console, releasing it only if the component created it.
void ReleaseEchoConsole(ConsoleHandles& console);

// The notice: the component's icon with its tip and a balloon carrying text.
void ShowTrayBalloon(void* window, void* icon, WideView text);

// The component's icon resource 101, loaded from module; null where there is none.
void* LoadTrayIcon(void* module);

}  // namespace orvane
