// `orvane-host call`: one method of a fresh object, called as the platform would call it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvane::host {

constexpr char kCallUsage[] =
    "usage: orvane-host call LIBRARY [--set NAME=VALUE ...] METHOD [ARGUMENT ...]\n"
    "  Creates an object, sets the properties (name in English or Russian, VALUE typed like\n"
    "  an argument), finds METHOD by its English or Russian name and calls it through\n"
    "  CallAsFunc when it returns a value, otherwise CallAsProc. Missing trailing arguments\n"
    "  take the method's default values. Prints the slot's answer, the result and every\n"
    "  parameter after the call, each with its type code (vt).\n"
    "  --set NAME=VALUE  sets the property NAME before the call; may be repeated\n"
    "  ARGUMENT and VALUE: s:TEXT | f:PATH (text of a UTF-8 file) | b:true | b:false |\n"
    "            i:NUMBER (16-bit) | empty\n"
    "  exit status: 0 the slot answered true; 1 it answered false, or the library or an\n"
    "    f: file cannot be read; 2 a wrong command line, an unknown method or property\n"
    "  example: orvane-host call OrvaneWin64.dll --set Logging=b:true GetVersion\n";

// The command's arguments are those after "call"; the exit code.
int RunCall(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
