// `orvane-host coverage`: which of the register's scenarios a run's log reached, value by
// value, and a gate on those a run must reach.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/commands/command_error.h"
#include "host/coverage/coverage_report.h"

namespace orvane::host {

constexpr char kCoverageUsage[] =
    "usage: orvane-host coverage [--require NAME=VALUE]... [--json] FILE\n"
    "  Counts what the documents of a log (or of a .xml file) reached: the documents and\n"
    "  operations; of the receipts each OperationType, TaxationSystem and payment kind; of\n"
    "  their positions each VATRate, PaymentMethod, CalculationSubject, MeasureOfQuantity and\n"
    "  CalculationAgent; the corrections by Type; and combinations that tests tend to miss (a\n"
    "  return by each payment kind, an advance and its credit). Every value is listed, zeros\n"
    "  too, then one line of the values never reached.\n"
    "  --require NAME=VALUE  the run must reach it: NAME a table's name, VALUE as the document\n"
    "            writes it (2) or as the table prints it (ВОЗВРАТ ПРИХОДА), or any; repeatable\n"
    "  --json    the same counts as one JSON object\n"
    "  exit status: 0 every requirement met; 1 one is not; 2 the file cannot be read or holds\n"
    "    no log record, a NAME or VALUE is unknown, or the command line is wrong\n"
    "  example: orvane-host coverage kkt.log --require \"OperationType=ВОЗВРАТ ПРИХОДА\"\n";

// --require at words[at]: its NAME=VALUE, the word after it, read into `requirements` (`at`
// then points at it), or the usage error.
std::optional<CommandError> TakeRequirement(const std::vector<std::string>& words, size_t& at,
                                            std::vector<Requirement>& requirements);

// The arguments are those after the command's name; the exit code.
int RunCoverage(const std::vector<std::string>& arguments, std::ostream& out,
                std::ostream& err);

}  // namespace orvane::host
