// What a console or terminal is given of a document: terminals act on control characters
// (an escape sequence can clear the screen, recolour it, retitle the window or answer with
// keystrokes), so the echo shows them as symbols and lets only the line layout through.
#pragma once

#include "component/wide.h"

namespace orvane {

// The document with each control character replaced by a visible symbol: C0 by its picture
// (U+2400 + code), DEL by U+2421, and the C1 range, which has no pictures, by U+FFFD.
// Line feed, carriage return and tab keep their meaning.
WideString VisibleOnConsole(WideView document);

}  // namespace orvane
