// The goods and marks: the unit of quantity, a marked unit's code as the marking system reads
// it, a part of a pack, and the goods' country of origin, customs declaration and excise.
#include <algorithm>
#include <iterator>

#include "host/receipts/check_findings.h"
#include "host/receipts/marking_code.h"
#include "host/receipts/receipt_values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// Checks one position's goods through CheckGoods, and the receipt's units as a whole through
// CheckUnits. For a position, the marking code is decoded and its GTIN verified, then the unit,
// the piece count, the fraction and the origin are looked at independently, so one position may
// gather several findings. A marked position without a unit is reported by CheckMeasure, and
// CheckUnits passes over it so that it is not reported twice.
constexpr int64_t kOnePiece = 1'000'000;  // millionths
constexpr size_t kCountryDigits = 3;
constexpr size_t kMostDeclarationCharacters = 32;
// A decoded code is quoted whole up to this many characters: a full one with its crypto tail
// has about 130.
constexpr size_t kMostCodeCharacters = 200;
// The positions a finding about several lists by their numbers.
constexpr size_t kMostPositionsListed = 10;
constexpr std::string_view kStructuresExpected =
    "01, a GTIN of 14 digits, 21 and a serial of up to 20 characters, each further field after "
    "a GS; or a tobacco pack's 29 characters, GTIN, serial, price and check";
constexpr PrintedOnly kExcise{Rule::kExciseAmount, "; an excise is never below 0"};

// Presence alone decides: an empty MarkingCode still makes the position marked.
bool IsMarked(const Position& position) { return position.markingCode.has_value(); }

// The decoded code with its GS made visible, and what of it was read.
std::string Decoded(const MarkReading& mark) {
  // GTIN and serial are added only when they were read, so this also serves a code of unknown
  // structure.
  std::string text = "decodes to " + Quoted(mark.code, kMostCodeCharacters);
  if (!mark.gtin.empty()) text += ", GTIN " + mark.gtin;
  if (!mark.serial.empty()) text += ", serial " + Quoted(mark.serial);
  return text;
}

// Without a code, only the subject matters; with one, the checks go from Base64 to structure to
// GTIN and stop at the first that fails, as each needs the one before.
void CheckMark(const Position& position, size_t number, Findings& findings) {
  if (!IsMarked(position)) {
    // An absent subject equals no entry, so such a position gives no finding here.
    const auto withCode = std::find(std::begin(kSubjectsWithCode), std::end(kSubjectsWithCode),
                                    position.subject);
    if (withCode == std::end(kSubjectsWithCode)) return;
    Add(findings, Rule::kMarkedWithCode, number, "MarkingCode",
        "missing; subject " + std::string(*withCode) + " is " +
            (*withCode == "31" ? "excise goods" : "goods") + " marked with a code");
    return;
  }
  const MarkReading mark = ReadMark(*position.markingCode);
  switch (mark.status) {
    case MarkReading::Status::kNotBase64:
      Add(findings, Rule::kMarkingBase64, number, "MarkingCode",
          Quoted(*position.markingCode) + " does not decode as Base64: " + mark.problem);
      return;
    case MarkReading::Status::kUnknownStructure:
      Add(findings, Rule::kMarkingStructure, number, "MarkingCode",
          Decoded(mark) +
              ", which is no code the marking system reads: " + std::string(kStructuresExpected));
      return;
    // Both kinds go on to the GTIN test, which relies on ReadMark having filled the GTIN: back()
    // needs it not to be empty.
    case MarkReading::Status::kIdentified:
    case MarkReading::Status::kTobaccoPack:
      break;
  }
  // The last of the 14 digits is worked out from the 13 before it. For 0460123456789 the weights 3
  // and 1 in turn sum to 117, so the digit is 3, which brings the sum to 120.
  const char expected = GtinCheckDigit(std::string_view(mark.gtin).substr(0, 13));
  if (mark.gtin.back() != expected) {
    Add(findings, Rule::kMarkingGtin, number, "MarkingCode",
        Decoded(mark) + "; the GTIN's check digit is " + expected + " for the 13 digits " +
            "before it, not " + mark.gtin.back() + ": the marking system knows no such goods");
  }
}

// A code of the units' table, and, for a unit written by its name, the code to write.
void CheckMeasure(const Position& position, size_t number, Findings& findings) {
  // An absent unit matters here only for a marked position; for others it depends on the rest of
  // the receipt, which CheckUnits sees.
  if (!position.measure) {
    if (IsMarked(position)) {
      Add(findings, Rule::kMeasureGiven, number, "MeasureOfQuantity",
          "missing; a marked position always gives its unit (0 for pieces)");
    }
    return;
  }
  if (FindRow(kMeasures, position.measure) != nullptr) return;
  // The value is no code, so it is looked up among the labels, to tell an application that wrote
  // the unit's name which code to write.
  const Labelled* named =
      std::find_if(std::begin(kMeasures), std::end(kMeasures),
                   [&](const Labelled& unit) { return unit.label == *position.measure; });
  // A row may match with an empty label when the attribute is empty; the test on the label then
  // gives the general list instead of a meaningless suggestion.
  Add(findings, Rule::kKnownMeasure, number, "MeasureOfQuantity",
      Quoted(*position.measure) + " is not a unit's code" +
          (named != std::end(kMeasures) && !named->label.empty()
               ? "; write " + std::string(named->spelling) + " (" + std::string(named->label) + ")"
               : " (0 pieces, 11 kg, 22 m, 41 l, 255 another unit, …)"));
}

// A part of a pack: whole numbers, 0 < Numerator < Denominator.
void CheckFraction(const FractionalQuantity& fraction, size_t number, Findings& findings) {
  const std::optional<int64_t> numerator = fraction.numerator.value();
  const std::optional<int64_t> denominator = fraction.denominator.value();
  // Shows the parts as written, because a part that does not read has no value to print.
  const auto shown = [](const Number& part) {
    return part.written ? Shown(*part.written) : std::string("(missing)");
  };
  // An empty optional is never greater than 0, so a missing or unreadable numerator falls through
  // to the finding, and the dereference is reached only with both values. 1/4 passes; 0/4 and 4/4
  // do not.
  if (numerator > 0 && denominator && *numerator < *denominator) return;
  Add(findings, Rule::kFractionalQuantity, number, "FractionalQuantity",
      shown(fraction.numerator) + "/" + shown(fraction.denominator) +
          " is not a part of a pack: Numerator and Denominator are whole numbers, "
          "0 < Numerator < Denominator");
}

void CheckPieces(const Position& position, size_t number, Findings& findings) {
  const std::optional<int64_t> quantity = position.quantity.value();
  // A missing or unreadable quantity is left out, as is a fraction, which has its own check.
  // Quantities are in millionths: "1.000" reads as 1000000 and passes, "2" as 2000000 and is
  // reported.
  if (!IsMarked(position) || position.measure != std::string_view("0") || position.fraction ||
      !quantity || *quantity == kOnePiece) {
    return;
  }
  // A quantity with a value was written, so this dereference holds.
  Add(findings, Rule::kMarkedPiece, number, "Quantity",
      Shown(*position.quantity.written) +
          " pieces under one code; one code is one unit: a marked piece has Quantity 1 (a "
          "position for each code, or FractionalQuantity for a part of a pack)");
}

void CheckOrigin(const Position& position, size_t number, Findings& findings) {
  // Counting bytes is enough, since the digits are ASCII: 643 passes, RU and 0643 do not.
  if (const Written& country = position.countryOfOrigin;
      country && (country->size() != kCountryDigits || !AllDigits(*country))) {
    Add(findings, Rule::kCountryOfOrigin, number, "CountryOfOrigin",
        Quoted(*country) + " is not a country's code of 3 digits (643 for Russia)");
  }
  if (const Written& declaration = position.customsDeclaration; declaration) {
    // Blankness and length are tested separately, so 33 spaces give both findings.
    if (IsBlank(*declaration)) {
      Add(findings, Rule::kCustomsDeclaration, number, "CustomsDeclaration",
          "empty; leave it out, or give the declaration's number");
    }
    // The limit is in characters, so Cyrillic letters count once and not as two bytes.
    const size_t characters = CodePointCount(*declaration);
    if (characters > kMostDeclarationCharacters) {
      Add(findings, Rule::kCustomsDeclaration, number, "CustomsDeclaration",
          std::to_string(characters) + " characters; a customs declaration's number has at most " +
              std::to_string(kMostDeclarationCharacters));
    }
  }
  CheckNumber(position.excise, kMoney, number, "ExciseAmount", findings, &kExcise);
}

}  // namespace

void CheckGoods(const Position& position, size_t number, Findings& findings) {
  CheckMark(position, number, findings);
  CheckMeasure(position, number, findings);
  CheckPieces(position, number, findings);
  if (position.fraction) CheckFraction(*position.fraction, number, findings);
  CheckOrigin(position, number, findings);
}

// One unit or one marking code anywhere makes the unit due in every position. Those lacking it are
// gathered into a single finding on the receipt, not one for each position.
void CheckUnits(const Document& document, Findings& findings) {
  const auto& positions = document.positions;
  const auto given = std::find_if(positions.begin(), positions.end(),
                                  [](const Position& p) { return p.measure.has_value(); });
  const auto marked = std::find_if(positions.begin(), positions.end(), IsMarked);
  // With neither sign, nothing shows that units are due, and the receipt passes.
  if (given == positions.end() && marked == positions.end()) return;
  std::string lacking;
  size_t count = 0;
  for (size_t index = 0; index < positions.size(); ++index) {
    if (positions[index].measure || IsMarked(positions[index])) continue;
    // The count goes on after the list is full: with 12 lacking, ten numbers are printed, then "…
    // (12 in all)".
    if (++count <= kMostPositionsListed) {
      lacking += (count == 1 ? "" : ", ") + std::to_string(index + 1);
    }
  }
  if (count == 0) return;
  if (count > kMostPositionsListed) lacking += ", … (" + std::to_string(count) + " in all)";
  // A given unit is named as the reason before marked goods are. When none is given, the early
  // return above ensures that some position is marked.
  const std::string shows =
      given != positions.end()
          ? "position " + std::to_string(given - positions.begin() + 1) + " gives its unit"
          : "it sells marked goods";
  Add(findings, Rule::kMeasureGiven, 0, "MeasureOfQuantity",
      "missing in position" + std::string(count > 1 ? "s " : " ") + lacking +
          "; the receipt is of format 1.2 (" + shows +
          "), where every position gives its unit (0 for pieces)");
}

}  // namespace orvane::host
