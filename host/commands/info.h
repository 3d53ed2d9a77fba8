// `orvane-host info LIB`: what a library presents to the platform, read the way the platform
// reads it, printed in UTF-8.
#pragma once

#include <ostream>
#include <string>

namespace orvane::host {

constexpr char kInfoUsage[] =
    "usage: orvane-host info LIBRARY\n"
    "  Lists the class names, GetInfo, the extension name, the properties (both names,\n"
    "  readable, writable, current value) and the methods (both names, parameter count,\n"
    "  default values, whether a value is returned).\n"
    "  exit status: 0 described; 1 the library cannot be loaded or the component answered\n"
    "    as no component may; 2 a wrong command line\n"
    "  example: orvane-host info OrvaneWin64.dll\n";

// Prints the description to `out` and any failure to `err`; returns the process exit code,
// 0 only when every step of the description answered as a component must.
int PrintInfo(const std::string& libraryPath, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
