// `orvane-host receipts` and `orvane-host check`: the documents of a log's receipt records as
// a register reads them, drawn as slips or reduced to what a register would refuse.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvane::host {

constexpr char kReceiptsUsage[] =
    "usage: orvane-host receipts [--follow] [--width N] [--json | --html [PAGE] [--html-all]]\n"
    "                            FILE\n"
    "  Draws the document of each CheckFiscalization, CorrectionCheckFiscalization and\n"
    "  PrintTextDocument record as the slip a register prints, N characters wide (default\n"
    "  55, the driver's line width), each followed by what a register would refuse in it,\n"
    "  then a summary. FILE is a log, or a document saved on its own (a .xml file).\n"
    "  --follow     then each record appended, once it is whole, until Ctrl+C\n"
    "  --width N    the slip's width in characters, 20 to 1000 (default 55)\n"
    "  --json       for each document one JSON object a line, for scripts\n"
    "  --html PAGE  one page of the slips with their findings marked, to open in a browser,\n"
    "            written to PAGE whole once FILE is read (to standard output without PAGE):\n"
    "            a banner that says pass or fail, the documents with findings first, the\n"
    "            sound ones folded, at most 1000 of them drawn; PAGE may only replace a page\n"
    "            of receipts, and a log that cannot be read makes a page that says so (exit 1)\n"
    "  --html-all   draws every sound document on the page\n"
    "  exit status: 0 the receipts are shown, faulty ones too (check fails on those); 1 the\n"
    "    file cannot be read or holds no log record; 2 a wrong command line\n"
    "  example: orvane-host receipts kkt.log --html receipts.html\n";

constexpr char kCheckUsage[] =
    "usage: orvane-host check [--strict] [--require-documents] [--junit REPORT [--suite NAME]]\n"
    "                         [--require NAME=VALUE]... FILE\n"
    "  Names each fault a register would refuse in the documents of a log (or of a .xml\n"
    "  file), one line each, then a summary: documents read, receipts with an error, error\n"
    "  and warning findings.\n"
    "  --strict  warnings count as errors\n"
    "  --require-documents  a log without a single document fails too (exit 1)\n"
    "  --junit REPORT  also writes the findings as a JUnit XML report for a CI server: a\n"
    "            test case a document, a failure for each one with an error, an error case\n"
    "            when FILE cannot be read; written whole once FILE is read, whatever becomes\n"
    "            of standard output. REPORT may only replace a report of check (were FILE\n"
    "            and REPORT swapped?): anything else is refused with exit 2\n"
    "  --suite NAME  the report's suite, for runs in shards (default: FILE as given)\n"
    "  --require NAME=VALUE  also fails (exit 1) when no document reached the scenario, as\n"
    "            orvane-host coverage takes it; in the report a test case each; repeatable\n"
    "  exit status: 0 no document has an error; 1 one has (or, with --require-documents, the\n"
    "    log holds none); 2 the file cannot be read or holds no log record, the report cannot\n"
    "    be written, or the command line is wrong\n"
    "  example: orvane-host check kkt.log --junit receipts.xml\n";

// The arguments are those after the command's name; the exit code.
int RunReceipts(const std::vector<std::string>& arguments, std::ostream& out,
                std::ostream& err);
int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
// `orvane-host FILE`, as a log dropped on the program runs: receipts FILE, whose summary is
// check's, then check's exit status.
int RunOpenedFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace orvane::host
