// A checked document as one line of JSON, for scripts: the record's number, the kind, the
// receipt as read (positions, payments, totals) and the findings. Money and quantities are
// exact JSON numbers; a value that does not read is null, and its finding says why.
#pragma once

#include <string>
#include <string_view>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// `operation`: the method whose record held the document; empty for a file on its own.
std::string DocumentJson(const CheckedDocument& checked, size_t record,
                         std::string_view operation);

}  // namespace orvane::host
