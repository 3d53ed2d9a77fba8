// UTF-8, the encoding of file names, terminals and the session bus on Linux.
#pragma once

#include <string>

#include "component/wide.h"

namespace orvane {

// The UTF-8 form of text, with U+FFFD for each lone surrogate. False if there was one:
// such text has no exact UTF-8 form.
bool ToUtf8(WideView text, std::string& utf8);

}  // namespace orvane
