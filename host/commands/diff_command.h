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
    "  log, or the .xml documents of a folder in the order of their names (numbers in them\n"
    "  by value: 2.xml before 10.xml), or one .xml file. Values compare as values (45 is\n"
    "  45.00); the order of attributes and the layout do not count. Documents that differ\n"
    "  pair by the share of their values in common. One line a difference, each document\n"
    "  numbered with the side it counts on, then a summary. Stretches too different to line\n"
    "  up by likeness are paired in order, and said so on standard error.\n"
    "  --ignore NAME  leaves the attribute NAME out wherever it stands, or, as ELEMENT/NAME\n"
    "                 (CorrectionData/Date), in that element only; may be repeated. A name\n"
    "                 that no document of either side holds is an error\n"
    "  --json         one JSON object a difference, for scripts, then a summary object\n"
    "  exit status: 0 the receipts are the same; 1 they differ; 2 a side cannot be read\n"
    "    whole, an ignored name is held nowhere, or the command line is wrong\n"
    "  example: orvane-host diff expected.log kkt.log --ignore CashierName\n";

// The arguments are those after the command's name; the exit code.
int RunDiff(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
