// A document as a register prints it: the slip of a receipt or a correction receipt, in
// Russian, or the lines of a text document, each line at most `width` characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// The line width this driver reports to the application (GetLineWidth), and the narrowest
// slip laid out.
constexpr size_t kSlipWidth = 55;
constexpr size_t kNarrowestSlip = 20;

// A line of the slip and what it prints: a position's (from 1) or, 0, the receipt's own, and
// the attributes it shows, separated by spaces.
struct SlipLine {
  std::string text;
  size_t position = 0;
  std::string_view attributes;

  // Whether the finding concerns an attribute this line prints.
  bool Shows(const Finding& finding) const;
};

// The slip's lines; a document that was not understood has none. Names and texts wrap
// between words; every text from the document is made visible.
std::vector<SlipLine> SlipLayout(const CheckedDocument& checked, size_t width);
std::vector<std::string> SlipLines(const CheckedDocument& checked, size_t width);

}  // namespace orvane::host
