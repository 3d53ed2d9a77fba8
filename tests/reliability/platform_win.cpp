/*
 * Starts another copy of the running executable and collects its exit code, and reads this
 * process's memory use from its working set. The constructor joins the quoted arguments into one
 * command line and keeps the process handle as an integer; started_ means that handle is still
 * open, and Wait closes it. Notices are not counted here, so failure() always gives a reason and
 * callers must check it before trusting WaitFor.
 */
#include <windows.h>
#include <psapi.h>

#include "platform.h"
#include "unicode/utf.h"

namespace orvane::reliability {

namespace {

// One argument as the C runtime of the child splits its command line: in quotes, with a
// backslash doubled only where it precedes a quote.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    // A backslash followed by a quote comes out as three and the quote: 1 * 2 + 1. Before any
    // other character the run is kept as it was.
    quoted.append(unit == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += unit;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring Wide(const std::string& utf8) {
  const std::u16string text = host::FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

HANDLE ProcessOf(long long handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return;
  std::wstring commandLine = Quoted(self);
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it needs a mutable buffer.
  started_ = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process) != 0;
  if (!started_) return;
  CloseHandle(process.hThread);
  handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(process.hProcess));
}

ChildProcess::~ChildProcess() {
  if (started_) Wait();
}

int ChildProcess::Wait() {
  if (!started_) return -1;
  // Cleared first, so a second Wait or the destructor never touches the closed handle.
  started_ = false;
  const HANDLE process = ProcessOf(handle_);
  DWORD code = static_cast<DWORD>(-1);
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return ended ? static_cast<int>(code) : -1;
}

size_t ResidentBytes() { return Counters().WorkingSetSize; }

size_t PeakResidentBytes() { return Counters().PeakWorkingSetSize; }

struct NoticeCounter::Bus {};

NoticeCounter::NoticeCounter() = default;
NoticeCounter::~NoticeCounter() = default;

std::string NoticeCounter::failure() const { return "the notification area cannot be read"; }

int NoticeCounter::WaitFor(int /*expected*/, std::chrono::milliseconds /*allowed*/) { return 0; }

}  // namespace orvane::reliability
