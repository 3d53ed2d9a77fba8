// orvane_console_window_user: orvane-host in a real console window, as a tester on Windows
// runs it. A GUI program, started detached (by itself, as the test's runner), first starts
// orvane-host in a console of the program's own, as Explorer starts it when it is
// double-clicked (the help shows) and when the log is dropped on it (the receipts and check's
// summary show), and finds on its screen what it shows and the question for a key, which it
// then presses; the program must wait for it, and exit as it says (as check does, for the
// log). Then it opens a console of its own, which on a display is a window, and there:
//   - writes lines through WriteStandard in two calls cut at every byte of the line, some
//     cuts inside a character, and reads each line back whole from the console's screen;
//   - runs orvane-host log and orvane-host receipts on the log it is given, whose path holds
//     Cyrillic letters and a space, and finds their Cyrillic on the screen;
//   - finds the console's code pages as they were before;
//   - then says it is ready (a file) and keeps the window until it may go (another file), so
//     that the test's script can take its screenshot; orvane-host's own window with the log
//     waits so too, its files named READY.own and DONE.own.
// The detached program's exit code says what happened; the runner prints it and exits with
// 0 when all went well.
//
//   orvane_console_window_user HOST LOG READY DONE     (paths as Windows names them)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "host/commands/command_line.h"

namespace {

enum Outcome : int {
  kWell = 100,
  kHadAConsole,     // the test is void: the console would not be the program's own
  kNoConsole,       // no console could be opened
  kCutLineBroken,   // a line written in two pieces did not show whole
  kHostFailed,      // orvane-host could not be started or did not exit with 0
  kTextMissing,     // the screen lacks the Cyrillic that orvane-host wrote
  kCodePageChanged,  // the console's code page is not what it was
  kNotReleased,     // the screenshot's script never said the window may go
  kNoQuestion,      // orvane-host in a console of its own did not wait for a key
  kKeyIgnored,      // it did not end when a key was pressed, or not as check would
};

constexpr wchar_t kDetached[] = L"detached";
constexpr DWORD kHostTime = 60000;
constexpr DWORD kWindowTime = 90000;
constexpr DWORD kRunnerTime = 240000;

// Two-byte Cyrillic, three-byte "№" and "—": cuts after the first byte of each land inside.
constexpr char kCutLine[] = "Чек №1 — 45";
// What the log's records and slip show: in the log's header, and in the receipt's slip.
constexpr const wchar_t* kShown[] = {L"Открытие смены", L"КАССОВЫЙ ЧЕК", L"Хлеб ржаной",
                                     L"КАССИР Иванова А. А.", L"ИТОГ"};

HANDLE Screen() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The screen buffer's rows, each as the console holds it, trailing blanks dropped.
std::wstring ScreenText() {
  std::wstring text;
  HANDLE screen = Screen();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(screen, &info)) {
    std::wstring row(info.dwSize.X, L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen, &row[0], info.dwSize.X, COORD{0, y}, &read);
      text += row.substr(0, row.find_last_not_of(L' ') + 1) + L"\n";
    }
  }
  if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
  return text;
}

void ClearScreen() {
  HANDLE screen = Screen();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(screen, &info)) {
    DWORD written = 0;
    FillConsoleOutputCharacterW(screen, L' ', info.dwSize.X * info.dwSize.Y, COORD{0, 0},
                                &written);
    SetConsoleCursorPosition(screen, COORD{0, 0});
  }
  CloseHandle(screen);
}

std::wstring Wide(const char* utf8) {
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], static_cast<int>(wide.size()));
  wide.pop_back();
  return wide;
}

// Each cut of the line, a row of its own: the row shows the line whole.
bool CutLinesShowWhole() {
  using orvane::host::StandardStream;
  using orvane::host::WriteStandard;
  const std::string line = kCutLine;
  for (size_t cut = 1; cut < line.size(); ++cut) {
    if (!WriteStandard(StandardStream::kOutput, line.data(), cut)) return false;
    const std::string rest = line.substr(cut) + "\n";
    if (!WriteStandard(StandardStream::kOutput, rest.data(), rest.size())) return false;
  }
  const std::wstring expected = Wide(kCutLine) + L"\n";
  std::wstring rows;
  for (size_t cut = 1; cut < line.size(); ++cut) rows += expected;
  const bool whole = ScreenText().rfind(rows, 0) == 0;
  ClearScreen();
  return whole;
}

bool RunHost(const std::wstring& host, const std::wstring& arguments) {
  std::wstring command = L"\"" + host + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  DWORD code = 1;
  if (WaitForSingleObject(process.hProcess, kHostTime) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == 0;
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Says it is ready for the screenshot, and waits until the script has taken it.
Outcome HoldForScreenshot(const std::wstring& ready, const std::wstring& done) {
  HANDLE mark = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  for (DWORD waited = 0; !Exists(done.c_str()); waited += 50) {
    if (waited >= kWindowTime) return kNotReleased;
    Sleep(50);
  }
  return kWell;
}

// orvane-host in a console of its own, as Explorer starts it: double-clicked, with no
// argument, or with a log dropped on it. What its window shows before the question that
// ends it (the last rows: the help's start may have scrolled away), and its exit code.
struct AloneRun {
  bool withLog;
  std::vector<const wchar_t*> shown;
  DWORD exitCode;
  bool screenshot;
};
constexpr wchar_t kKeyQuestion[] = L"Press any key to close this window.";
const AloneRun kAloneRuns[] = {
    {false, {L"exit status, in short: 0 all is well", L"orvane-host: no command given"}, 2,
     false},
    {true, {L"КАССОВЫЙ ЧЕК", L"КАССИР Иванова А. А.", L"documents read: 1, receipts with an error: 0"}, 0, true},
};
constexpr DWORD kStartTime = 3000;

// The screen of another process's console, read while attached to it; empty when it has none.
std::wstring ScreenOf(DWORD process) {
  if (!AttachConsole(process)) return {};
  const std::wstring screen = ScreenText();
  FreeConsole();
  return screen;
}

// A key pressed and let go in another process's console.
bool PressKey(DWORD process) {
  if (!AttachConsole(process)) return false;
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  INPUT_RECORD key[2] = {};
  for (INPUT_RECORD& event : key) {
    event.EventType = KEY_EVENT;
    event.Event.KeyEvent.wRepeatCount = 1;
    event.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    event.Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  key[0].Event.KeyEvent.bKeyDown = TRUE;
  DWORD written = 0;
  const bool pressed = WriteConsoleInputW(input, key, 2, &written) && written == 2;
  CloseHandle(input);
  FreeConsole();
  return pressed;
}

// orvane-host in a console of its own. Attached to read its screen, this program shares that
// console, so it attaches only once orvane-host has had time to see it alone there.
Outcome AloneInItsConsole(const AloneRun& run, const wchar_t* host, const wchar_t* log,
                          const std::wstring& ready, const std::wstring& done) {
  std::wstring command = L"\"" + std::wstring(host) + L"\"";
  if (run.withLog) command += L" \"" + std::wstring(log) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, nullptr, &startup, &process)) {
    return kHostFailed;
  }
  Sleep(kStartTime);
  std::wstring screen;
  for (DWORD waited = 0; screen.find(kKeyQuestion) == std::wstring::npos; waited += 200) {
    if (waited >= kHostTime || WaitForSingleObject(process.hProcess, 200) == WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return kNoQuestion;
    }
    screen = ScreenOf(process.dwProcessId);
  }
  Outcome outcome = kWell;
  for (const wchar_t* text : run.shown) {
    if (screen.find(text) == std::wstring::npos) outcome = kTextMissing;
  }
  if (outcome == kWell && run.screenshot) outcome = HoldForScreenshot(ready, done);
  DWORD code = 1;
  if (!PressKey(process.dwProcessId) ||
      WaitForSingleObject(process.hProcess, kHostTime) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code) || code != run.exitCode) {
    TerminateProcess(process.hProcess, 1);
    if (outcome == kWell) outcome = kKeyIgnored;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return outcome;
}

Outcome InTheWindow(const wchar_t* host, const wchar_t* log, const wchar_t* ready,
                    const wchar_t* done) {
  if (GetConsoleWindow() || GetConsoleCP() != 0) return kHadAConsole;
  for (const AloneRun& run : kAloneRuns) {
    // orvane-host may have seen this program in its console: then it would not wait. Again.
    Outcome alone = kNoQuestion;
    for (int attempt = 0; attempt < 3 && alone == kNoQuestion; ++attempt) {
      alone = AloneInItsConsole(run, host, log, std::wstring(ready) + L".own",
                                std::wstring(done) + L".own");
    }
    if (alone != kWell) return alone;
  }
  if (!AllocConsole()) return kNoConsole;
  // Room for every row written here, so that none scrolls away before it is read back.
  HANDLE buffer = Screen();
  SetConsoleScreenBufferSize(buffer, COORD{80, 300});
  CloseHandle(buffer);
  const UINT outputPage = GetConsoleOutputCP();
  const UINT inputPage = GetConsoleCP();
  if (!CutLinesShowWhole()) return kCutLineBroken;
  const std::wstring quoted = L" \"" + std::wstring(log) + L"\"";
  if (!RunHost(host, L"log" + quoted) || !RunHost(host, L"receipts" + quoted)) return kHostFailed;
  const std::wstring screen = ScreenText();
  for (const wchar_t* text : kShown) {
    if (screen.find(text) == std::wstring::npos) return kTextMissing;
  }
  if (GetConsoleOutputCP() != outputPage || GetConsoleCP() != inputPage) return kCodePageChanged;
  return HoldForScreenshot(ready, done);
}

// Starts this program detached with the same arguments; gives its exit code, or -1.
long RunDetached() {
  std::wstring command = GetCommandLineW();
  command += L" ";
  command += kDetached;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    return -1;
  }
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, kRunnerTime) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 6 && std::wcscmp(argv[5], kDetached) == 0) {
    return InTheWindow(argv[1], argv[2], argv[3], argv[4]);
  }
  if (argc != 5) return 2;
  const long outcome = RunDetached();
  std::printf("in a console window: exit code %ld (%ld is all well)\n", outcome, long{kWell});
  std::fflush(stdout);
  return outcome == kWell ? 0 : 1;
}
