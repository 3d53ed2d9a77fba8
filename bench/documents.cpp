/*
 * Builds receipt texts by adding numbered item lines to a fixed XML head and cutting the result to
 * length, so a given size yields the same text in every run; the variant with signs overwrites
 * units of that text in place and keeps its length.
 */
#include "bench/documents.h"

namespace orvane::bench {

namespace {

constexpr char16_t kReceiptHead[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    u"<CheckPackage>\n"
    u"<Parameters CashierName=\"Иванова Мария Петровна\" OperationType=\"1\" TaxVariant=\"0\""
    u" CustomerEmail=\"buyer@example.org\"/>\n"
    u"<Positions>\n";

// Item lines differ in their numbers, so the text is not one short pattern repeated.
std::u16string ItemLine(unsigned index) {
  const std::string digits = std::to_string(index);
  const std::u16string number(digits.begin(), digits.end());
  return u"<FiscalString Name=\"Молоко пастеризованное 3,2% 1 л, партия " + number +
         u"\" Quantity=\"1\" PriceWithDiscount=\"89.90\" AmountWithDiscount=\"89.90\""
         u" Department=\"1\" Tax=\"20\" SignMethodCalculation=\"4\" SignCalculationObject=\"1\"/>\n";
}

}  // namespace

std::u16string MixedReceipt(size_t characters) {
  std::u16string text(kReceiptHead);
  for (unsigned index = 1; text.size() < characters; ++index) text += ItemLine(index);
  // The cut can fall inside a tag, so the text need not be well-formed XML.
  text.resize(characters);
  return text;
}

std::u16string ReceiptWithSigns(size_t characters) {
  constexpr char16_t kSigns[] = {u'№', u'«', u'»', u'—'};
  constexpr size_t kEvery = 40;
  std::u16string text = MixedReceipt(characters);
  // Indices 39, 79, 119 and 159 take the four signs in order, and 199 starts again with №.
  for (size_t i = kEvery - 1; i < text.size(); i += kEvery) text[i] = kSigns[(i / kEvery) % 4];
  return text;
}

}  // namespace orvane::bench
