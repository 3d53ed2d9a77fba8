// The console echo seen from a terminal: the calls a terminal test makes, and the screen a
// user must see for them. A test runs the calls on a terminal of its own, presses Enter at
// each prompt, and compares what the terminal showed with ExpectedScreen.
#pragma once

#include <string>
#include <string_view>

#include "host/platform/addin.h"

namespace orvane::host::testing {

inline constexpr std::string_view kPrompt = "\nPress any key to continue....";
// Put into a terminal's output where the user pressed Enter.
inline constexpr std::string_view kEnterMark = "<Enter>";

// What CallEveryMethod writes once call `method` has returned.
std::string ReturnMark(long method);

// Calls the driver methods 0 to 20 in turn on a new object of library, with logging off and
// OutputToConsole as given, and writes "[n]" to standard output after call n has returned.
// The answer is an exit code: 0 when every slot answered as it must.
int CallEveryMethod(const AddinLibrary& library, bool consoleOutput);

// The screen after CallEveryMethod, line ends as line feeds: for each echoing method its
// document, the prompt, the user's Enter and a new line, and only then the call's "[n]".
std::string ExpectedScreen(bool consoleOutput);

// The text a terminal's output shows: control sequences (cursor visibility and the like)
// and carriage returns taken out, so that each line end is one line feed.
std::string ScreenText(std::string_view output);

}  // namespace orvane::host::testing
