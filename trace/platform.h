// What the common trace code asks of the operating system: one narrow call per concern.
// Each is implemented once per platform, in the *_win.cpp and *_posix.cpp files beside it.
#pragma once

#include <string_view>

#include "component/wide.h"

namespace orvane {

// Appends bytes to the end of the file at path, creating it if it is missing, with one
// write: records of several writers never interleave. True only if every byte was stored.
bool AppendToLogFile(const WideString& path, std::string_view bytes);

}  // namespace orvane
