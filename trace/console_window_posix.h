// The console echo in a terminal window of the component's own, for a Linux host that has no
// terminal of its own in the foreground (a desktop client started from the menu).
#pragma once

#include <string_view>

namespace orvane {

// On a desktop (DISPLAY or WAYLAND_DISPLAY set) opens a window of the first terminal program
// found, shows text (UTF-8, nothing in it a terminal acts on) and then prompt there, and
// waits until Enter is pressed in it, it is closed or its command is interrupted. True once
// the window showed the text. False, after a few seconds at most, with no desktop, no
// terminal program, or one that did not show the window's command in time.
bool EchoInTerminalWindow(std::string_view text, std::string_view prompt);

}  // namespace orvane
