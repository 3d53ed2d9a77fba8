// A checked document as one line of JSON, for scripts. Every object has the same keys, null
// where the document has no such value: the record's number, the operation, the kind, the
// receipt as read (its parameters, positions and payments), the correction data, the text
// lines and barcodes, the totals and the findings. Money and quantities are decimal strings
// ("179.80", "0.345"), never numbers a reader would turn into binary floats; a value that
// does not read is null, and its finding says why. Strings keep their characters, with the
// escapes JSON defines for those that must not stand as they are.
#pragma once

#include <string>
#include <string_view>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// `operation`: the method whose record held the document; empty for a file on its own.
std::string DocumentJson(const CheckedDocument& checked, size_t record,
                         std::string_view operation);

// UTF-8 text as a JSON string, quoted and escaped as the documents' strings are, for the
// other commands that speak JSON.
std::string JsonString(std::string_view text);

// The name of a document's kind in JSON: "receipt", "correction" or "text".
std::string_view JsonKindName(DocumentKind kind);

}  // namespace orvane::host
