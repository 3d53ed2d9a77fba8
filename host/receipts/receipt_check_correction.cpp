// The correction: a correction receipt's data, on whose initiative, the date of the
// settlement corrected and an order's number.
#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {
namespace {

// Checks the data of a correction receipt. Absent data gives one finding and ends the check;
// otherwise type, date and number are judged in turn, and each may add its own. A date that does
// not read is rearranged into the expected form, and the result is suggested only if ReadDateTime
// accepts it.
constexpr std::string_view kCorrectionTypesExpected =
    "0 (on its own initiative) or 1 (by an order of the tax authority)";

// A date as a correction's Date would have it, from what an application more likely wrote:
// 15.01.2025 (with a time or without), 2025-01-15.
std::string DateMended(const std::string& written) {
  // The length is tested first, since the indexes and substr below need ten characters.
  if (written.size() >= 10 && written[2] == '.' && written[5] == '.') {
    // 19 characters are a date, one separator of any kind and a time: 15.01.2025 10:30:00 gives
    // 2025-01-15T10:30:00. Any other length gets midnight.
    const std::string time = written.size() == 19 ? written.substr(11) : "00:00:00";
    const std::string date = written.substr(6, 4) + "-" + written.substr(3, 2) + "-" +
                             written.substr(0, 2) + "T" + time;
    // 31.02.2025 becomes 2025-02-31, a day the calendar lacks, and is not suggested.
    if (ReadDateTime(date)) return date;
  }
  if (written.size() == 10 && ReadDateTime(written + "T00:00:00")) return written + "T00:00:00";
  // Empty means no suggestion, and the caller shows a fixed example.
  return {};
}

void CheckCorrectionDate(const Written& date, Findings& findings) {
  constexpr std::string_view kForm = "yyyy-MM-ddTHH:mm:ss";
  if (!date) {
    Add(findings, Rule::kCorrectionDate, 0, "CorrectionData.Date",
        "missing; a correction gives the date of the settlement it corrects, written " +
            std::string(kForm));
  } else if (!ReadDateTime(*date)) {
    const std::string mended = DateMended(*date);
    Add(findings, Rule::kCorrectionDate, 0, "CorrectionData.Date",
        Quoted(*date) + " is not a date written " + std::string(kForm) +
            (mended.empty() ? " (such as 2025-01-15T00:00:00)" : "; write " + mended));
  }
}

}  // namespace

void CheckCorrection(const std::optional<CorrectionData>& correction, Findings& findings) {
  if (!correction) {
    Add(findings, Rule::kCorrectionGiven, 0, "CorrectionData",
        "missing; a correction receipt holds it in Parameters, with its Type, " +
            std::string(kCorrectionTypesExpected) + ", and the Date of the settlement corrected");
    return;
  }
  if (!correction->type) {
    Add(findings, Rule::kCorrectionType, 0, "CorrectionData.Type",
        "missing; a correction is " + std::string(kCorrectionTypesExpected));
  } else if (FindRow(kCorrectionTypes, correction->type) == nullptr) {
    Add(findings, Rule::kCorrectionType, 0, "CorrectionData.Type",
        Quoted(*correction->type) + " is not " + std::string(kCorrectionTypesExpected));
  }
  CheckCorrectionDate(correction->date, findings);
  // An absent type never equals "1", so it brings no second finding about the number.
  if (correction->type == std::string_view("1") && !correction->number) {
    Add(findings, Rule::kCorrectionNumber, 0, "CorrectionData.Number",
        "missing; a correction by an order gives the order's number");
  }
}

}  // namespace orvane::host
