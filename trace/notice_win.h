// Test hook of the Windows notice: a test puts its own function in place of the shell's
// Shell_NotifyIconW to see each request and its record. Returns the function it replaced.
#pragma once

#include <windows.h>
#include <shellapi.h>

namespace orvane {

using ShellNotifyIconFunction = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);
ShellNotifyIconFunction ReplaceShellNotifyIconForTesting(ShellNotifyIconFunction replacement);

}  // namespace orvane
