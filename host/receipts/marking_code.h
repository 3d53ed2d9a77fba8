// A marking code as the marking system reads it: the Base64 of MarkingCode decoded, and the
// GTIN and serial of the unit when the code has one of the structures the system knows.
#pragma once

#include <string>
#include <string_view>

namespace orvane::host {

// The group separator that ends a field of variable length in a code.
constexpr char kGroupSeparator = '\x1D';

struct MarkReading {
  enum class Status {
    kNotBase64,         // `problem` says why
    kUnknownStructure,  // decoded, but none of the structures
    kIdentified,        // 01, the GTIN, 21 and the serial, further fields after a GS
    kTobaccoPack,       // 29 characters: GTIN 14, serial 7, price 4, check 4
  };
  Status status = Status::kNotBase64;
  std::string problem;
  std::string code;    // the decoded bytes; a code is ASCII, and a byte beyond it is U+FFFD
  std::string gtin;    // the 14 digits read, or empty
  std::string serial;  // the serial read, or empty
};

MarkReading ReadMark(std::string_view base64);

// The check digit of a GTIN's data digits (all of its digits but the last): weights 3 1 3 1 …
// from the rightmost, and (10 − sum mod 10) mod 10.
char GtinCheckDigit(std::string_view data);

}  // namespace orvane::host
