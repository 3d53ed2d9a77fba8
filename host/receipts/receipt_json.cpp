/*
 * Renders a checked document, its totals and its findings as one JSON object on a single line.
 * DocumentJson calls the section writers in a fixed order, and all of them append to one
 * JsonWriter, which places the commas from a single flag; so each key must be followed by exactly
 * one value and each Open by its Close. Text passes through the escaping at the top, and money and
 * quantities go out as strings. A section that does not apply is written as null rather than left
 * out, so the top-level keys are the same for every document.
 */
#include "host/receipts/receipt_json.h"

#include <optional>
#include <utility>

#include "host/receipts/marking_code.h"

namespace orvane::host {
namespace {

// The escape JSON has for a character that must not stand as it is: quote, backslash and
// the C0 controls, and also DEL, C1, the line and paragraph separators and the bidirectional
// controls, so that no line of JSON acts on a terminal, breaks a reader that splits lines or
// reads backwards.
std::string_view ShortEscape(char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\b': return "\\b";
    case '\f': return "\\f";
    default: return {};
  }
}

// Writes four hex digits, highest first: 0x2028 gives 2, 0, 2, 8. A code above 0xFFFF would lose
// its upper bits; the largest passed here is 0x2069.
void AppendUnicodeEscape(std::string& out, unsigned code) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

// U+2028, U+2029 and the bidirectional controls U+200E, U+200F, U+202A..U+202E and
// U+2066..U+2069 (E2 80 xx and E2 81 xx in UTF-8), escaped by their code.
bool EscapedAmongE2(unsigned second, unsigned third) {
  if (second == 0x81) return third >= 0xA6 && third <= 0xA9;
  return second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xA8 && third <= 0xAE));
}

// UTF-8 text as a JSON string's content.
void AppendEscaped(std::string& out, std::string_view text) {
  // Goes byte by byte and copies what needs no escape unchanged, so the text must already be UTF-8
  // for the JSON to be.
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Past the end these are 0, which fits none of the ranges below, so a sequence cut short is
    // copied and never read beyond the text.
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    const auto third = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
    if (const std::string_view escape = ShortEscape(text[at]); !escape.empty()) {
      out += escape;
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendUnicodeEscape(out, byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // C1
      // After C2 the second byte equals the code point: C2 85 is U+0085. The extra step skips that
      // byte, or it would be written again.
      AppendUnicodeEscape(out, next);
      ++at;
    } else if (byte == 0xD8 && next == 0x9C) {  // U+061C, the Arabic letter mark
      AppendUnicodeEscape(out, 0x61C);
      ++at;
    } else if (byte == 0xE2 && EscapedAmongE2(next, third)) {
      // Six bits from each following byte on top of the 0x2000 of E2: E2 80 A8 gives 0x2000 + 0 +
      // 0x28 = 0x2028, and E2 81 A6 gives 0x2000 + 0x40 + 0x26 = 0x2066.
      AppendUnicodeEscape(out, 0x2000 + ((next & 0x3F) << 6) + (third & 0x3F));
      at += 2;
    } else {
      out += text[at];
    }
  }
}

// Builds one object at a time: each member is preceded by a comma but the first.
class JsonWriter {
 public:
  // The bracket is itself a value, so it may need a comma before it; the flag is then set again
  // for the first member inside.
  void Open(char bracket) {
    Separate();
    text_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    text_ += bracket;
    // The closed object or array is now a value of its parent, so whatever follows it needs a
    // comma. This is why one flag serves any depth without a stack, and it holds for an empty
    // object too.
    first_ = false;
  }
  // A key escaped as a string is: the names of AgentData's attributes are the document's.
  void Key(std::string_view key) {
    String(key);
    text_ += ':';
    // Keeps the value's own Separate from putting a comma after the colon; the value then clears
    // the flag for the next key.
    first_ = true;
  }
  void String(std::string_view text) {
    Separate();
    text_ += '"';
    AppendEscaped(text_, text);
    text_ += '"';
  }
  // Nothing is escaped here, so the value must already be valid JSON, such as a number or null.
  void Raw(std::string_view value) {
    Separate();
    text_ += value;
  }
  void Null() { Raw("null"); }
  // Absent text becomes null, while text given but empty stays "", so a reader can tell the two
  // apart.
  void Written(const std::optional<std::string>& text) {
    if (text) return String(*text);
    Null();
  }
  // A decimal as a string, so that it stays exact.
  void Decimal(std::optional<int64_t> value, std::string (*format)(int64_t)) {
    if (value) return String(format(*value));
    Null();
  }
  void Member(std::string_view key, const std::optional<std::string>& text) {
    Key(key);
    Written(text);
  }
  // Writes the value in the format given, not the document's spelling. The format must suit the
  // value's scale: kopecks for money, millionths for a quantity.
  void Member(std::string_view key, const Number& number, std::string (*format)(int64_t)) {
    Key(key);
    Decimal(number.value(), format);
  }
  // Moves the text out, so this is the last call on a writer.
  std::string Take() { return std::move(text_); }

 private:
  void Separate() {
    if (!first_) text_ += ',';
    first_ = false;
  }

  std::string text_;
  bool first_ = true;
};

std::string_view KindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kReceipt:
      return "receipt";
    case DocumentKind::kCorrection:
      return "correction";
    case DocumentKind::kText:
      return "text";
  }
  // Reached only by a value outside the enumerators; with no default above, a compiler can warn of
  // a kind not handled.
  return {};
}

// AgentData, VendorData or CustomerDetail as an object of its attributes, or null.
void WriteParty(std::string_view key, const std::optional<PartyData>& party, JsonWriter& json) {
  json.Key(key);
  if (!party) return json.Null();
  json.Open('{');
  // A party with no attributes comes out as {}, distinct from the null of an absent one.
  for (const auto& [name, value] : party->attributes) json.Member(name, value);
  json.Close('}');
}

// The marking code decoded, with the GTIN and serial read from it (null when not read); null
// for no code or one that is not Base64.
void WriteMark(const Written& markingCode, JsonWriter& json) {
  json.Key("mark");
  if (!markingCode) return json.Null();
  const MarkReading mark = ReadMark(*markingCode);
  // Other readings that fall short still give the decoded code, with null for the parts not read.
  if (mark.status == MarkReading::Status::kNotBase64) return json.Null();
  const auto read = [](const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  };
  json.Open('{');
  json.Member("code", mark.code);
  json.Member("gtin", read(mark.gtin));
  json.Member("serial", read(mark.serial));
  json.Close('}');
}

void WriteFraction(const std::optional<FractionalQuantity>& fraction, JsonWriter& json) {
  json.Key("fractionalQuantity");
  if (!fraction) return json.Null();
  json.Open('{');
  // Both parts keep the document's own spelling, with no reformatting.
  json.Member("numerator", fraction->numerator.written);
  json.Member("denominator", fraction->denominator.written);
  json.Close('}');
}

void WritePosition(const Position& position, JsonWriter& json) {
  json.Open('{');
  json.Member("name", position.name);
  json.Member("quantity", position.quantity, FormatQuantity);
  json.Member("measureOfQuantity", position.measure);
  json.Member("price", position.price, FormatMoney);
  json.Member("amount", position.amount, FormatMoney);
  json.Member("discount", position.discount, FormatMoney);
  json.Member("vatRate", position.vatRate);
  json.Member("vatAmount", position.vatAmount, FormatMoney);
  json.Member("paymentMethod", position.paymentMethod);
  json.Member("calculationSubject", position.subject);
  // The code as the document gives it; the mark after it is the decoded form, so a code that is
  // not Base64 can still be seen here.
  json.Member("markingCode", position.markingCode);
  WriteMark(position.markingCode, json);
  WriteFraction(position.fraction, json);
  json.Member("countryOfOrigin", position.countryOfOrigin);
  json.Member("customsDeclaration", position.customsDeclaration);
  json.Member("excise", position.excise, FormatMoney);
  json.Member("calculationAgent", position.calculationAgent);
  WriteParty("agent", position.agent, json);
  WriteParty("vendor", position.vendor, json);
  json.Close('}');
}

void WritePayments(const Payments& payments, JsonWriter& json) {
  json.Open('{');
  json.Member("cash", payments.cash, FormatMoney);
  json.Member("electronicPayment", payments.electronic, FormatMoney);
  json.Member("prePayment", payments.prepayment, FormatMoney);
  json.Member("postPayment", payments.postpayment, FormatMoney);
  json.Member("barter", payments.barter, FormatMoney);
  json.Close('}');
}

void WriteReceipt(const Document& document, JsonWriter& json) {
  json.Open('{');
  json.Member("cashier", document.cashier);
  json.Member("cashierInn", document.cashierInn);
  json.Member("operationType", document.operationType);
  json.Member("taxationSystem", document.taxationSystem);
  json.Member("saleAddress", document.saleAddress);
  json.Member("saleLocation", document.saleLocation);
  json.Member("customerEmail", document.customerEmail);
  json.Member("customerPhone", document.customerPhone);
  json.Member("senderEmail", document.senderEmail);
  json.Member("agentType", document.agentType);
  WriteParty("agent", document.agent, json);
  WriteParty("vendor", document.vendor, json);
  WriteParty("customer", document.customer, json);
  json.Key("positions");
  json.Open('[');
  // Document order, which ties in with the findings: their position 1 is element 0 of this array.
  for (const Position& position : document.positions) WritePosition(position, json);
  json.Close(']');
  json.Key("payments");
  WritePayments(document.payments, json);
  json.Close('}');
}

void WriteCorrection(const std::optional<CorrectionData>& correction, JsonWriter& json) {
  json.Key("correction");
  if (!correction) return json.Null();
  json.Open('{');
  json.Member("type", correction->type);
  json.Member("number", correction->number);
  json.Member("description", correction->description);
  json.Member("date", correction->date);
  json.Close('}');
}

// The text lines and the barcodes, in the order they print.
void WritePrinted(const Document& document, JsonWriter& json) {
  json.Key("lines");
  json.Open('[');
  // Texts and barcodes share one list, and the writer can only append, so each array takes a pass
  // of its own. Each keeps its order, but not how the two kinds alternate.
  for (const PrintedItem& item : document.items) {
    if (item.kind == PrintedItem::Kind::kText) json.String(item.text);
  }
  json.Close(']');
  json.Key("barcodes");
  json.Open('[');
  for (const PrintedItem& item : document.items) {
    if (item.kind != PrintedItem::Kind::kBarcode) continue;
    json.Open('{');
    json.Member("type", item.text);
    json.Member("valueBase64", item.value);
    json.Close('}');
  }
  json.Close(']');
}

// The change is known once the total and all payments are: then never without a total.
void WriteTotals(const Totals& totals, JsonWriter& json) {
  // The change is a plain integer with no empty state, so whether it is known has to be told from
  // the three values it comes from. With a total of 100.00, 60.00 non-cash and 50.00 in cash,
  // 40.00 is due and the change is 10.00.
  const bool changeKnown = totals.total && totals.cash && totals.nonCash;
  json.Open('{');
  json.Key("total");
  json.Decimal(totals.total, FormatMoney);
  json.Key("change");
  json.Decimal(changeKnown ? std::optional<int64_t>(totals.change) : std::nullopt, FormatMoney);
  json.Key("vat");
  json.Open('[');
  for (const VatSum& sum : totals.vat) {
    json.Open('{');
    json.Key("rate");
    json.String(sum.rate);
    json.Key("sum");
    // For a rate whose percent is 0 or below, CheckPositions sums the amounts themselves, not a
    // tax. Only rates found in the positions are listed, in the order of kVatRates.
    json.Decimal(sum.kopecks, FormatMoney);
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
}

void WriteFindings(const CheckedDocument& checked, size_t record, JsonWriter& json) {
  json.Key("findings");
  json.Open('[');
  for (const Finding& finding : checked.findings) {
    // A finding holds only its rule; severity and name come from the rule's row.
    const RuleRow& row = RowOf(finding.rule);
    json.Open('{');
    json.Key("severity");
    json.String(row.severity == Severity::kError ? "error" : "warning");
    json.Key("rule");
    json.String(row.name);
    json.Key("position");
    // Position 0 marks a finding on the document as a whole, hence null.
    if (finding.position > 0) {
      json.Raw(std::to_string(finding.position));
    } else {
      json.Null();
    }
    json.Key("attribute");
    json.String(finding.attribute);
    json.Key("line");
    json.String(FindingLine(record, finding));
    json.Close('}');
  }
  json.Close(']');
}

}  // namespace

std::string DocumentJson(const CheckedDocument& checked, size_t record,
                         std::string_view operation) {
  const Document& document = checked.reading.document;
  const bool understood = checked.understood;
  // A correction counts as a receipt here: it has the same body and totals, plus its own section.
  const bool receipt = understood && checked.kind != DocumentKind::kText;
  JsonWriter json;
  json.Open('{');
  json.Key("record");
  json.Raw(std::to_string(record));
  json.Key("operation");
  if (operation.empty()) {
    json.Null();
  } else {
    json.String(operation);
  }
  json.Key("kind");
  if (understood) {
    json.String(KindName(checked.kind));
  } else {
    json.Null();
  }
  json.Key("receipt");
  if (receipt) {
    WriteReceipt(document, json);
  } else {
    json.Null();
  }
  // The conditional makes a temporary optional, which lives until the call returns and so outlasts
  // the reference parameter.
  WriteCorrection(receipt ? document.correction : std::nullopt, json);
  if (understood) {
    // Written for every kind that was understood, since receipts and corrections may carry printed
    // items too.
    WritePrinted(document, json);
  } else {
    json.Key("lines");
    json.Null();
    json.Key("barcodes");
    json.Null();
  }
  json.Key("totals");
  if (receipt) {
    WriteTotals(checked.totals, json);
  } else {
    json.Null();
  }
  // Findings are written even when the document was not understood and the sections above are
  // null.
  WriteFindings(checked, record, json);
  json.Close('}');
  return json.Take();
}

// A lone string with the same escaping, quotes included, for use outside a document's object.
std::string JsonString(std::string_view text) {
  std::string json = "\"";
  AppendEscaped(json, text);
  return json + "\"";
}

std::string_view JsonKindName(DocumentKind kind) { return KindName(kind); }

}  // namespace orvane::host
