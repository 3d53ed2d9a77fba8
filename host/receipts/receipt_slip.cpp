#include "host/receipts/receipt_slip.h"

#include <algorithm>
#include <iterator>

#include "host/receipts/receipt_values.h"
#include "host/logs/visible_text.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// Text from the document as one line of a slip: nothing in it acts on the terminal, and a
// tab is a space, so that every character takes one column.
std::string Printable(std::string_view text) {
  std::string shown = VisibleText(text);
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return shown;
}

class Slip {
 public:
  explicit Slip(size_t width) : width_(width) {}

  // The position (from 1; 0 for the receipt's own lines) and the attributes the lines added
  // next print, so that a finding can be shown beside its line.
  void About(size_t position, std::string_view attributes) {
    position_ = position;
    attributes_ = attributes;
  }

  // Words wrapped to the width; a word wider than a line is cut where the line ends.
  void Wrapped(std::string_view text) {
    const size_t linesBefore = lines_.size();
    std::string line;
    size_t lineWidth = 0;
    for (size_t at = 0; at <= text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      std::string_view word = text.substr(at, end - at);
      at = end + 1;
      for (size_t wordWidth = CodePointCount(word); !word.empty();) {
        if (lineWidth + (lineWidth > 0) + wordWidth <= width_) {
          if (lineWidth > 0) line += ' ';
          line += word;
          lineWidth += wordWidth + (lineWidth > 0);
          break;
        }
        if (lineWidth > 0) {
          Flush(line, lineWidth);
          continue;
        }
        const size_t cut = CodePointOffset(word, width_);
        Add(std::string(word.substr(0, cut)));
        word.remove_prefix(cut);
        wordWidth -= width_;
      }
    }
    if (lineWidth > 0 || lines_.size() == linesBefore) Flush(line, lineWidth);
  }

  void Centered(std::string_view text) {
    const size_t textWidth = CodePointCount(text);
    if (textWidth >= width_) return Wrapped(text);
    Add(std::string((width_ - textWidth) / 2, ' ') + std::string(text));
  }

  // The left text and the right one at the line's end; the right on a line of its own when
  // both do not fit.
  void Pair(std::string_view left, std::string_view right) {
    const size_t leftWidth = CodePointCount(left);
    const size_t rightWidth = CodePointCount(right);
    if (leftWidth + 1 + rightWidth <= width_) {
      Add(std::string(left) + std::string(width_ - leftWidth - rightWidth, ' ') +
          std::string(right));
      return;
    }
    Wrapped(left);
    if (rightWidth >= width_) return Wrapped(right);
    Add(std::string(width_ - rightWidth, ' ') + std::string(right));
  }

  void Rule() {
    About(0, "");
    Add(std::string(width_, '-'));
  }

  std::vector<SlipLine> Lines() { return std::move(lines_); }

 private:
  void Add(std::string text) { lines_.push_back({std::move(text), position_, attributes_}); }

  void Flush(std::string& line, size_t& lineWidth) {
    Add(std::move(line));
    line.clear();
    lineWidth = 0;
  }

  const size_t width_;
  size_t position_ = 0;
  std::string_view attributes_;
  std::vector<SlipLine> lines_;
};

// A number as the register would print it, or as written when it does not read.
std::string Shown(const Number& number, std::string (*format)(int64_t)) {
  if (const std::optional<int64_t> value = number.value()) return format(*value);
  return number.written ? Printable(*number.written) : "?";
}

std::string Sum(std::optional<int64_t> kopecks) {
  return "=" + (kopecks ? FormatMoney(*kopecks) : std::string("?"));
}

void AddPosition(const Position& position, size_t number, Slip& slip) {
  slip.About(number, "Name");
  slip.Wrapped(Printable(position.name.value_or("")));
  slip.About(number, "Quantity PriceWithDiscount AmountWithDiscount");
  slip.Pair(Shown(position.quantity, FormatQuantity) + " × " + Shown(position.price, FormatMoney),
            "=" + Shown(position.amount, FormatMoney));
  if (position.discount.value().value_or(0) != 0) {
    slip.About(number, "DiscountAmount");
    slip.Pair("СКИДКА", "=" + Shown(position.discount, FormatMoney));
  }
  slip.About(number, "VATRate VATAmount");
  if (const VatRate* rate = FindRow(kVatRates, position.vatRate)) {
    slip.Wrapped(rate->label);
  } else if (position.vatRate) {
    slip.Wrapped("НДС " + Printable(*position.vatRate));
  }
}

void AddItems(const Document& document, Slip& slip) {
  for (const PrintedItem& item : document.items) {
    if (item.kind == PrintedItem::Kind::kPosition) {
      AddPosition(document.positions[item.position], item.position + 1, slip);
      continue;
    }
    slip.About(0, "");
    if (item.kind == PrintedItem::Kind::kText) {
      slip.Wrapped(Printable(item.text));
    } else {
      const Labelled* kind = FindRow(kBarcodeKinds, item.text);
      slip.Wrapped(kind != nullptr ? std::string(kind->label)
                                   : "ШТРИХКОД " + Printable(item.text));
    }
  }
}

void AddHeading(const CheckedDocument& checked, Slip& slip) {
  const Document& document = checked.reading.document;
  slip.About(0, "");
  slip.Centered(checked.kind == DocumentKind::kCorrection ? "ЧЕК КОРРЕКЦИИ" : "КАССОВЫЙ ЧЕК");
  slip.About(0, "OperationType");
  if (const Labelled* operation = FindRow(kOperations, document.operationType)) {
    slip.Centered(operation->label);
  } else if (document.operationType) {
    slip.Centered("ОПЕРАЦИЯ " + Printable(*document.operationType));
  }
  if (const std::optional<CorrectionData>& correction = document.correction) {
    slip.About(0, "CorrectionData Type Number Date Description");
    if (correction->type) {
      const Labelled* type = FindRow(kCorrectionTypes, correction->type);
      slip.Pair("КОРРЕКЦИЯ", type ? std::string(type->label) : Printable(*correction->type));
    }
    if (correction->number) slip.Pair("ОСНОВАНИЕ", "№ " + Printable(*correction->number));
    if (correction->date) slip.Pair("ОТ", Printable(*correction->date));
    if (correction->description) slip.Wrapped(Printable(*correction->description));
  }
  slip.About(0, "CashierName");
  if (document.cashier) slip.Wrapped("КАССИР " + Printable(*document.cashier));
}

void AddTotals(const CheckedDocument& checked, Slip& slip) {
  const Payments& payments = checked.reading.document.payments;
  struct PaymentLine {
    const Number* payment;
    std::string_view label;
    std::string_view attribute;
  };
  const PaymentLine kinds[] = {
      {&payments.cash, "НАЛИЧНЫМИ", "Cash"},
      {&payments.electronic, "БЕЗНАЛИЧНЫМИ", "ElectronicPayment"},
      {&payments.prepayment, "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)", "PrePayment"},
      {&payments.postpayment, "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)", "PostPayment"},
      {&payments.barter, "ИНАЯ ФОРМА ОПЛАТЫ", "Barter"},
  };
  slip.About(0, "Payments");
  slip.Pair("ИТОГ", Sum(checked.totals.total));
  for (const auto& [payment, label, attribute] : kinds) {
    if (payment->written && payment->value() != 0) {
      slip.About(0, attribute);
      slip.Pair(label, "=" + Shown(*payment, FormatMoney));
    }
  }
  slip.About(0, "");
  if (checked.totals.change > 0) slip.Pair("СДАЧА", Sum(checked.totals.change));
  for (const VatSum& sum : checked.totals.vat) {
    slip.Pair(FindRow(kVatRates, std::string(sum.rate))->sumLabel, Sum(sum.kopecks));
  }
}

}  // namespace

std::vector<SlipLine> SlipLayout(const CheckedDocument& checked, size_t width) {
  Slip slip(std::max(width, kNarrowestSlip));
  if (!checked.understood) return {};
  if (checked.kind == DocumentKind::kText) {
    AddItems(checked.reading.document, slip);
    return slip.Lines();
  }
  AddHeading(checked, slip);
  slip.Rule();
  AddItems(checked.reading.document, slip);
  slip.Rule();
  AddTotals(checked, slip);
  return slip.Lines();
}

std::vector<std::string> SlipLines(const CheckedDocument& checked, size_t width) {
  std::vector<std::string> texts;
  for (SlipLine& line : SlipLayout(checked, width)) texts.push_back(std::move(line.text));
  return texts;
}

bool SlipLine::Shows(const Finding& finding) const {
  if (finding.position != position || finding.attribute.empty()) return false;
  for (size_t at = 0; at < attributes.size();) {
    const size_t end = std::min(attributes.find(' ', at), attributes.size());
    if (attributes.substr(at, end - at) == finding.attribute) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace orvane::host
