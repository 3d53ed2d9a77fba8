// The process's command line and standard output, as the platform gives them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::host {

// The program's arguments in UTF-8, whatever code page the platform hands them in.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

enum class StandardStream { kOutput, kError };
// What goes out: lines of text, or data (JSON, an HTML page) whose bytes are the same on
// every system.
enum class OutputKind { kTextLines, kData };
// Writes UTF-8 bytes to standard output or error, whole; false when the stream refuses them
// (a full disk, a closed pipe). A console gets them as its characters, leaving its code page
// alone (a character that one call's end cuts goes out with the next call); a file or a pipe
// gets the bytes, text lines ending as the system's text files do (CR LF on Windows).
bool WriteStandard(StandardStream stream, const char* bytes, size_t size,
                   OutputKind kind = OutputKind::kTextLines);
// From here on a write to a pipe whose reader has gone fails, as a full disk does, rather than
// end the process: a command that writes a report of its own finishes it all the same.
void KeepRunningWhenOutputCloses();
// The width of the terminal standard output goes to, in columns; 0 when it goes elsewhere.
size_t TerminalColumns();

// Whether the program's console is its own, as Windows gives one to a program started from
// Explorer (double-clicked, or a file dropped on it), whose window closes when it ends.
// False in a command prompt, a terminal, or without a console.
bool ConsoleIsOwn();
// Waits for a key pressed in the program's console; at once when its input is not one.
void WaitForKey();

}  // namespace orvane::host
