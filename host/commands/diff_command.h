// `orvane-host diff`: the receipts of two runs compared as a register reads them, for keeping
// an approved run's log as the expected receipts and failing a build that departs from it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvane::host {

constexpr char kDiffUsage[] =
    "usage: orvane-host diff EXPECTED ACTUAL [--ignore NAME]... [--json]\n"
    "  Compares the documents of two runs as a register reads them: those of the\n"
    "  CheckFiscalization, CorrectionCheckFiscalization and PrintTextDocument records of a\n"
    "  log, or the .xml documents of a folder in the order of their names, or one .xml file.\n"
    "  Values compare as values (45 is 45.00); the order of attributes and the layout do not\n"
    "  count. One line a difference, then a summary. A document is numbered as in EXPECTED\n"
    "  (an added one as in ACTUAL), and so is a position.\n"
    "  --ignore NAME  leaves the attribute NAME out wherever it stands; may be repeated\n"
    "  --json         one JSON object a difference, for scripts, and no summary\n"
    "  exit status: 0 the receipts are the same; 1 they differ; 2 a side cannot be read or\n"
    "    the command line is wrong\n"
    "  example: orvane-host diff expected.log kkt.log --ignore CashierName\n";

// The arguments are those after the command's name; the exit code.
int RunDiff(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
