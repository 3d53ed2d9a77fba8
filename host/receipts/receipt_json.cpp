#include "host/receipts/receipt_json.h"

#include <optional>

#include "host/logs/visible_text.h"

namespace orvane::host {
namespace {

// Builds one object at a time: each member is preceded by a comma but the first.
class JsonWriter {
 public:
  void Open(char bracket) {
    Separate();
    text_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    text_ += bracket;
    first_ = false;
  }
  void Key(std::string_view key) {
    Separate();
    text_ += '"';
    text_ += key;
    text_ += "\":";
    first_ = true;
  }
  // Text from the document is made visible first: the JSON may well end up on a terminal.
  void String(std::string_view text) {
    Separate();
    text_ += '"';
    for (char c : VisibleText(text)) {
      if (c == '"' || c == '\\') text_ += '\\';
      text_ += c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    text_ += '"';
  }
  void Raw(std::string_view value) {
    Separate();
    text_ += value;
  }
  void Written(const std::optional<std::string>& text) {
    if (text) return String(*text);
    Raw("null");
  }
  void Value(std::optional<int64_t> value, std::string (*format)(int64_t)) {
    Raw(value ? format(*value) : "null");
  }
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
  return {};
}

void WritePosition(const Position& position, JsonWriter& json) {
  json.Open('{');
  json.Key("name");
  json.Written(position.name);
  json.Key("quantity");
  json.Value(position.quantity.value(), FormatQuantity);
  json.Key("price");
  json.Value(position.price.value(), FormatMoney);
  json.Key("amount");
  json.Value(position.amount.value(), FormatMoney);
  json.Key("discount");
  json.Value(position.discount.value(), FormatMoney);
  json.Key("vatRate");
  json.Written(position.vatRate);
  json.Key("vatAmount");
  json.Value(position.vatAmount.value(), FormatMoney);
  json.Key("paymentMethod");
  json.Written(position.paymentMethod);
  json.Key("calculationSubject");
  json.Written(position.subject);
  json.Close('}');
}

void WritePayments(const Payments& payments, JsonWriter& json) {
  const std::pair<std::string_view, const Number*> kinds[] = {
      {"cash", &payments.cash},
      {"electronicPayment", &payments.electronic},
      {"prePayment", &payments.prepayment},
      {"postPayment", &payments.postpayment},
      {"barter", &payments.barter},
  };
  json.Open('{');
  for (const auto& [key, payment] : kinds) {
    json.Key(key);
    json.Value(payment->written ? payment->value() : 0, FormatMoney);
  }
  json.Close('}');
}

void WriteReceipt(const CheckedDocument& checked, JsonWriter& json) {
  const Document& document = checked.reading.document;
  json.Key("cashier");
  json.Written(document.cashier);
  json.Key("operationType");
  json.Written(document.operationType);
  json.Key("positions");
  json.Open('[');
  for (const Position& position : document.positions) WritePosition(position, json);
  json.Close(']');
  json.Key("payments");
  WritePayments(document.payments, json);
  json.Key("total");
  json.Value(checked.totals.total, FormatMoney);
  json.Key("change");
  json.Value(checked.totals.change, FormatMoney);
  json.Key("vat");
  json.Open('[');
  for (const VatSum& sum : checked.totals.vat) {
    json.Open('{');
    json.Key("rate");
    json.String(sum.rate);
    json.Key("sum");
    json.Value(sum.kopecks, FormatMoney);
    json.Close('}');
  }
  json.Close(']');
}

void WriteTexts(const Document& document, JsonWriter& json) {
  json.Key("lines");
  json.Open('[');
  for (const PrintedItem& item : document.items) {
    if (item.kind == PrintedItem::Kind::kText) json.String(item.text);
  }
  json.Close(']');
}

void WriteFindings(const CheckedDocument& checked, size_t record, JsonWriter& json) {
  json.Key("findings");
  json.Open('[');
  for (const Finding& finding : checked.findings) {
    const RuleRow& row = RowOf(finding.rule);
    json.Open('{');
    json.Key("severity");
    json.Raw(row.severity == Severity::kError ? "\"error\"" : "\"warning\"");
    json.Key("rule");
    json.String(row.name);
    json.Key("position");
    json.Raw(finding.position > 0 ? std::to_string(finding.position) : "null");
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
  JsonWriter json;
  json.Open('{');
  json.Key("record");
  json.Raw(std::to_string(record));
  json.Key("operation");
  if (operation.empty()) {
    json.Raw("null");
  } else {
    json.String(operation);
  }
  json.Key("kind");
  if (checked.understood) {
    json.String(KindName(checked.kind));
    if (checked.kind == DocumentKind::kText) {
      WriteTexts(checked.reading.document, json);
    } else {
      WriteReceipt(checked, json);
    }
  } else {
    json.Raw("null");
  }
  WriteFindings(checked, record, json);
  json.Close('}');
  return json.Take();
}

}  // namespace orvane::host
