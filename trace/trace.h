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

// The trace entry of a method, or null for a method that is never traced.
const TraceEntry* FindTraceEntry(long method);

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

// The log record's bytes: header, CR LF and, with a document, its 8-bit text (each line
// feed stored as CR LF) and CR LF.
std::string FormLogRecord(std::string_view header, const WideView* document);

// Appends one record to the file at path; on any failure to store it the log-access
// balloon is shown. Nothing is reported back.
void WriteTraceRecord(const WideString& path, std::string_view header, const WideView* document,
                      TrayTarget tray);

// The text in the system's 8-bit code page.
std::string WideToAnsi(WideView text);

// Shows the document and the prompt, waits for a completed input line, releases the console.
void EchoToConsole(ConsoleHandles& console, WideView document);

// Disconnect: forgets the echo's console, releasing it only if the component created it.
void ReleaseEchoConsole(ConsoleHandles& console);

// The notice: the component's icon with its tip and a balloon carrying text.
void ShowTrayBalloon(void* window, void* icon, WideView text);

// The component's icon resource 101, loaded from module; null where there is none.
void* LoadTrayIcon(void* module);

}  // namespace orvane
