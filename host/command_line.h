// The process's command line and standard output, as the platform gives them.
#pragma once

#include <string>
#include <vector>

namespace orvane::host {

// The program's arguments in UTF-8, whatever code page the platform hands them in.
std::vector<std::string> Utf8Arguments(int argc, char** argv);
// Makes the console show the UTF-8 the host prints.
void UseUtf8Output();

}  // namespace orvane::host
