// What both reports call a document: the words a person recognises a receipt by on a CI page
// or in a page of slips.
#pragma once

#include <string>
#include <string_view>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// "record 4, receipt, total 45.00"; "record 5, text document"; a total that does not add up
// is "total unknown"; a document that was not read, that the log ends inside or that has the
// wrong root says so, and so do lines found under the header of an operation that carries no
// document.
std::string DocumentTitle(const CheckedDocument& checked, size_t record);
// The same without the record: "receipt, total 45.00", with `mark` after the kind when it is
// not empty ("receipt 3fa2c1d0, total 45.00").
std::string DocumentDescription(const CheckedDocument& checked, std::string_view mark);

// Whether the document could not be read at all (not XML, or a record too large to hold):
// a fault of the input rather than a finding about a receipt.
bool Unread(const CheckedDocument& checked);

}  // namespace orvane::host
