// Text from a document made safe to print: a terminal acts on control characters (an escape
// sequence can clear the screen, retitle the window or answer with keystrokes), a lone line
// feed or carriage return starts a line that passes for the tool's own output, and a
// bidirectional control turns the rest of a line, the tool's own words with it, around.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::host {

// The most bytes one byte of UTF-8 text takes shown: a control's picture is three.
constexpr size_t kMostShownPerByte = 3;

// UTF-8 text with each control character shown as a symbol, as the component's console echo
// shows it: C0 (line feed and carriage return included) by its picture, U+2400 + code, DEL by
// U+2421, and C1, which has no pictures, by U+FFFD; so are the bidirectional controls
// (U+200E, U+200F, U+202A..U+202E, U+2066..U+2069, U+061C), which have none either. A tab
// stays: it moves the cursor only.
std::string VisibleText(std::string_view utf8);

// The same written at `out`, which has room for kMostShownPerByte * utf8.size() bytes;
// returns the end of what it wrote.
char* WriteVisibleText(std::string_view utf8, char* out);

// Whether VisibleText gives the text as it is: it holds no control character but the tab, and
// nothing that might be one.
bool ShowsAsWritten(std::string_view utf8);

}  // namespace orvane::host
