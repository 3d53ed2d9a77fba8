// `orvane-host demo`: a cashier's session against the component, with its log read back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvane::host {

constexpr char kDemoUsage[] =
    "usage: orvane-host demo LIBRARY [FOLDER]\n"
    "  Runs a cashier's session on one object: Connect, GetVersion, GetDescription,\n"
    "  SetParameters (Logging on, LoggingFile in FOLDER, console output off), OpenShift,\n"
    "  CheckFiscalization, PrintTextDocument, PrintCheckDepositExcavation, CloseShift,\n"
    "  Disconnect. Prints each step's answer, result and written parameters, then the\n"
    "  records the session appended to FOLDER/demo.log (without FOLDER, a new folder\n"
    "  orvane-demo-XXXXXXXX in the system's temporary folder). Needs no input.\n"
    "  exit status: 0 every step answered true and the log got its five records; 1 a step\n"
    "    answered false, the log did not get them, or the library cannot be loaded; 2 a\n"
    "    wrong command line\n"
    "  example: orvane-host demo OrvaneWin64.dll\n";

// The command's arguments are those after "demo": LIBRARY and perhaps FOLDER; the exit code.
int RunDemo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
