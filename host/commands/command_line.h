// The process's command line and standard output, as the platform gives them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::host {

// The program's arguments in UTF-8, whatever code page the platform hands them in.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

enum class StandardStream { kOutput, kError };
// Writes UTF-8 bytes to standard output or error, whole; false when the stream refuses them
// (a full disk, a closed pipe). A console gets them as its characters, leaving its code page
// alone (a character that one call's end cuts goes out with the next call); a file or a pipe
// gets the bytes.
bool WriteStandard(StandardStream stream, const char* bytes, size_t size);
// From here on a write to a pipe whose reader has gone fails, as a full disk does, rather than
// end the process: a command that writes a report of its own finishes it all the same.
void KeepRunningWhenOutputCloses();
// The width of the terminal standard output goes to, in columns; 0 when it goes elsewhere.
size_t TerminalColumns();

}  // namespace orvane::host
