// orvane_console_user: the console echo in a console of the component's own, for the library
// that ORVANE_LIBRARY names. A host without a console, as the platform's client is: a GUI
// program, started detached (by itself, as the test's runner), calls PrintTextDocument with
// OutputToConsole on, so the echo opens a console window. A second thread plays the user at
// it: once the prompt is shown it sees that the window offers no close command, types Ctrl+C,
// raises Ctrl+C and Ctrl+Break (Wine 8 refuses to raise Ctrl+Break; Windows delivers it),
// sees that the call still waits, and presses Enter. The call must then return true.
//
// As a host with a console control handler of its own, the program first installs one: the
// echo must leave it registered and take its own away, so that a Ctrl+C after the echo
// reaches the host's handler.
//
// The detached host's exit code says what happened. All went well is not 0: Wine ends a
// process on Ctrl+C with the code 0 (Windows with STATUS_CONTROL_C_EXIT). The runner prints
// each host's outcome and exits with 0 when all went well.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

#include "component_fixture.h"
#include "host/platform/session.h"
#include "trace_fixture.h"

namespace {

using orvane::host::Session;
using orvane::host::testing::TheLibrary;
using orvane::host::testing::TraceDriver;

enum Outcome : int {
  kWell = 100,
  kHadAConsole,          // the test is void: the echo would not have made a console
  kNoObject,             // the library gave no attached object
  kCallFailed,           // the call answered false
  kNoPrompt,             // no console showed the prompt
  kCloseOffered,         // the echo's window offered its close command
  kWaitEndedByBreak,     // Ctrl+C or Ctrl+Break ended the wait
  kKeysNotTyped,         // the console took no key events
  kWaitNotEnded,         // Enter did not end the wait
  kHostHandlerRemoved,   // the host's handler was no longer registered
  kHostHandlerNotReached,  // a Ctrl+C after the echo did not reach the host's handler
};

constexpr wchar_t kDetached[] = L"detached";
constexpr wchar_t kPlain[] = L"plain";
constexpr wchar_t kWithHandler[] = L"host-handler";
constexpr DWORD kShowTime = 10000;
constexpr DWORD kHostTime = 60000;
constexpr long kPrintTextDocument = 19;
constexpr DWORD kStillWaiting = 500;
constexpr wchar_t kPromptEnd[] = L"continue....";

std::atomic<bool> callReturned{false};
std::atomic<int> hostHandlerCalls{0};

BOOL WINAPI HostHandler(DWORD) {
  ++hostHandlerCalls;
  return TRUE;
}

template <typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds) {
  for (DWORD waited = 0; !condition(); waited += 20) {
    if (waited >= milliseconds) return false;
    Sleep(20);
  }
  return true;
}

HANDLE OpenConsoleDevice(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Whether the console's screen shows the end of the prompt.
bool PromptShown() {
  HANDLE screen = OpenConsoleDevice(L"CONOUT$");
  if (screen == INVALID_HANDLE_VALUE) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  bool shown = false;
  if (GetConsoleScreenBufferInfo(screen, &info)) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * (info.dwCursorPosition.Y + 1);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    if (ReadConsoleOutputCharacterW(screen, &text[0], cells, COORD{0, 0}, &read)) {
      shown = text.find(kPromptEnd) != std::wstring::npos;
    }
  }
  CloseHandle(screen);
  return shown;
}

// A window with a window menu offers its close command there and on its title bar.
bool CloseOffered() {
  HWND window = GetConsoleWindow();
  return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU);
}

// Presses and releases a key at the console, as its window passes a key on.
bool Type(WORD key, wchar_t character, DWORD modifiers) {
  HANDLE input = OpenConsoleDevice(L"CONIN$");
  if (input == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = key;
    keys[i].Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key, 0));
    keys[i].Event.KeyEvent.uChar.UnicodeChar = character;
    keys[i].Event.KeyEvent.dwControlKeyState = modifiers;
  }
  DWORD written = 0;
  const bool typed = WriteConsoleInputW(input, keys, 2, &written) && written == 2;
  CloseHandle(input);
  return typed;
}

Outcome PlayTheUser() {
  if (!WaitFor(PromptShown, kShowTime)) return kNoPrompt;
  if (CloseOffered()) return kCloseOffered;
  if (!Type('C', L'\x03', LEFT_CTRL_PRESSED)) return kKeysNotTyped;
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
  if (WaitFor([] { return callReturned.load(); }, kStillWaiting)) return kWaitEndedByBreak;
  if (!Type(VK_RETURN, L'\r', 0)) return kKeysNotTyped;
  if (!WaitFor([] { return callReturned.load(); }, kShowTime)) return kWaitNotEnded;
  return kWell;
}

// After the echo, in a console of the test's own: the host's handler is still registered and
// is the one a Ctrl+C reaches.
Outcome CheckHostHandler() {
  if (!AllocConsole()) return kHostHandlerNotReached;
  const int before = hostHandlerCalls;
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  const bool reached = WaitFor([&] { return hostHandlerCalls > before; }, kShowTime);
  FreeConsole();
  if (!SetConsoleCtrlHandler(HostHandler, FALSE)) return kHostHandlerRemoved;
  return reached ? kWell : kHostHandlerNotReached;
}

int RunHost(bool hostHandler) {
  if (GetConsoleWindow() || GetConsoleCP() != 0) return kHadAConsole;
  if (!TheLibrary().IsOpen()) return kNoObject;
  Session session(TheLibrary());
  if (!session.IsOpen() || !session.Attach()) return kNoObject;
  TraceDriver driver(session.object(), session.memory());
  if (!driver.SetFlag(u"Logging", false) || !driver.SetFlag(u"OutputToConsole", true)) {
    return kNoObject;
  }
  if (hostHandler) SetConsoleCtrlHandler(HostHandler, TRUE);

  // A user who finds something wrong ends the process at once: the echo may never return.
  std::thread user([] {
    const Outcome played = PlayTheUser();
    if (played != kWell) ExitProcess(played);
  });
  const bool answered = driver.Call(kPrintTextDocument);
  callReturned = true;
  user.join();
  if (!answered) return kCallFailed;
  return hostHandler ? CheckHostHandler() : kWell;
}

// Starts this program as a detached host and gives its exit code, or -1 if it could not be
// started or did not end in time (it is then ended).
long RunDetached(const wchar_t* hostKind) {
  wchar_t self[MAX_PATH];
  if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return -1;
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + kDetached + L" " + hostKind;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    return -1;
  }
  DWORD code = 0;
  if (WaitForSingleObject(process.hProcess, kHostTime) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    code = static_cast<DWORD>(-1);
  } else {
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], kDetached) == 0) {
    return RunHost(std::wcscmp(argv[2], kWithHandler) == 0);
  }
  int failed = 0;
  for (const wchar_t* hostKind : {kPlain, kWithHandler}) {
    const long outcome = RunDetached(hostKind);
    std::printf("%ls host: exit code %ld (%ld is all well)\n", hostKind, outcome, long{kWell});
    failed += outcome != kWell;
  }
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
