// The notice on Windows: a balloon from the component's icon in the notification area.
#include "trace/notice_win.h"

#include <cwchar>

#include "trace/trace.h"

namespace orvane {

namespace {

constexpr wchar_t kTip[] = L"ККТ... ";
constexpr wchar_t kTitle[] = L"Эмулятор ККТ";
constexpr UINT kBalloonMilliseconds = 1000;
constexpr WORD kIconResource = 101;

ShellNotifyIconFunction shellNotifyIcon = &Shell_NotifyIconW;

// Copies text into a fixed field, cut to fit with its terminator.
template <size_t Size>
void CopyField(WCHAR (&field)[Size], const wchar_t* text, size_t length) {
  const size_t count = length < Size ? length : Size - 1;
  wmemcpy(field, text, count);
  field[count] = L'\0';
}

}  // namespace

// Every request names the icon by the same window and identifier 0, so each balloon
// replaces the component's one icon.
void ShowTrayBalloon(void* window, void* icon, WideView text) {
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof record;
  record.hWnd = static_cast<HWND>(window);
  record.uID = 0;
  record.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  record.hIcon = static_cast<HICON>(icon);
  CopyField(record.szTip, kTip, wcslen(kTip));
  CopyField(record.szInfo, reinterpret_cast<const wchar_t*>(text.data()), text.size());
  record.uTimeout = kBalloonMilliseconds;
  CopyField(record.szInfoTitle, kTitle, wcslen(kTitle));
  record.dwInfoFlags = NIIF_INFO;

  // A stale icon of the same identity goes first, so the balloon rises from a fresh one;
  // if the add fails all the same, the icon that is there takes the new balloon.
  shellNotifyIcon(NIM_DELETE, &record);
  if (!shellNotifyIcon(NIM_ADD, &record)) shellNotifyIcon(NIM_MODIFY, &record);
}

void* LoadTrayIcon(void* module) {
  return LoadIconW(static_cast<HINSTANCE>(module), MAKEINTRESOURCEW(kIconResource));
}

ShellNotifyIconFunction ReplaceShellNotifyIconForTesting(ShellNotifyIconFunction replacement) {
  ShellNotifyIconFunction previous = shellNotifyIcon;
  shellNotifyIcon = replacement;
  return previous;
}

}  // namespace orvane
