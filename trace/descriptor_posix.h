// File descriptors on Linux, as the log, the terminal echo and its window use them.
#pragma once

#include <string_view>

namespace orvane {

// Writes every byte, going on after a write that a signal or a nearly full disk cut short.
// True only if all were written.
bool WriteAll(int descriptor, std::string_view bytes);

}  // namespace orvane
