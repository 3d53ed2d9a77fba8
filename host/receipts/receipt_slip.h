// A document as a register prints it: the slip of a receipt or a correction receipt, in
// Russian, or the lines of a text document, each line at most `width` characters.
#pragma once

#include <string>
#include <vector>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// The line width this driver reports to the application (GetLineWidth), and the narrowest
// slip laid out.
constexpr size_t kSlipWidth = 55;
constexpr size_t kNarrowestSlip = 20;

// The slip's lines; a document that was not understood has none. Names and texts wrap
// between words; every text from the document is made visible.
std::vector<std::string> SlipLines(const CheckedDocument& checked, size_t width);

}  // namespace orvane::host
