// The texts the benchmark hands to the component: receipt documents of mixed Cyrillic and
// Latin text, the kind an application under test sends on every sale.
#pragma once

#include <cstddef>
#include <string>

namespace orvane::bench {

// A receipt document of exactly `characters` UTF-16 units: an XML receipt whose item lines,
// each ended by a line feed, repeat until the size is reached. Every character has one
// byte in the log's code page, so the log holds `characters` bytes of it plus a CR per line.
std::u16string MixedReceipt(size_t characters);

// The same receipt with one character outside ASCII and the Russian alphabet (№, «, », —,
// in turn) in place of every fortieth: receipts carry such signs, and each one stops a
// block of letters from converting by arithmetic alone.
std::u16string ReceiptWithSigns(size_t characters);

}  // namespace orvane::bench
