// `orvane-host log`: a log's records, once or as they arrive.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvane::host {

// Printed in full by `log --help`, and in part by the general help, which parses this text in
// main.cpp. There the "usage: orvane-host " prefix is cut off, and lines are left out until one
// that, after two spaces, starts with a dash, "exit status:", "example:" or two capitals. So
// "Prints the records" is skipped and everything from `--xml` on is shown. Keep that layout when
// editing: a descriptive line starting with two capitals would begin the shown part too early.
constexpr char kLogUsage[] =
    "usage: orvane-host log [--xml] [--last N | --follow [--from-end]] FILE\n"
    "  Prints the records of a component log as they are read, in little memory whatever\n"
    "  its size: each header line and the document lines below it, decoded from\n"
    "  Windows-1251 to UTF-8, control characters shown as symbols.\n"
    "  --xml       documents that are well-formed XML laid out one element per line,\n"
    "              indented, wrapped at the terminal's width (COLUMNS, when set, stands\n"
    "              for it); any other document as written, below a note saying why\n"
    "  --last N    only the last N records, found from the log's end, numbered back from it\n"
    "  --follow    then each record appended, once it is whole, until Ctrl+C (exit code 0);\n"
    "              a file not there yet is waited for; one renamed away is read to its\n"
    "              end; one replaced, shortened or rewritten is read again from its start\n"
    "  --from-end  with --follow: only the records appended from now on\n"
    "  exit status: 0 the records are shown (with --follow: ended by Ctrl+C); 1 the file\n"
    "    cannot be read or holds no log record; 2 a wrong command line\n"
    "  example: orvane-host log --last 1 kkt.log\n";

// The command's arguments are those after "log"; the exit code.
int RunLog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
