#include "host/receipts/receipt_slip.h"

#include <algorithm>
#include <iterator>

#include "host/logs/visible_text.h"
#include "host/receipts/receipt_values.h"
#include "host/receipts/text_columns.h"

namespace orvane::host {
namespace {

// Text from the document as one line of a slip: nothing in it acts on the terminal, and a
// tab is a space, so that its columns are known.
std::string Printable(std::string_view text) {
  std::string shown = VisibleText(text);
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return shown;
}

class Slip {
 public:
  explicit Slip(size_t width) : width_(width) {}

  // Words wrapped to the width; a word wider than a line is cut where the line ends.
  void Wrapped(std::string_view text) {
    const size_t linesBefore = lines_.size();
    std::string line;
    size_t lineWidth = 0;
    for (size_t at = 0; at <= text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      std::string_view word = text.substr(at, end - at);
      at = end + 1;
      for (size_t wordWidth = TextColumns(word); !word.empty();) {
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
        const std::string_view piece = word.substr(0, ColumnsOffset(word, width_));
        lines_.emplace_back(piece);
        word.remove_prefix(piece.size());
        wordWidth -= TextColumns(piece);
      }
    }
    if (lineWidth > 0 || lines_.size() == linesBefore) Flush(line, lineWidth);
  }

  void Centered(std::string_view text) {
    const size_t textWidth = TextColumns(text);
    if (textWidth >= width_) return Wrapped(text);
    lines_.push_back(std::string((width_ - textWidth) / 2, ' ') + std::string(text));
  }

  // The left text and the right one at the line's end; the right on a line of its own when
  // both do not fit.
  void Pair(std::string_view left, std::string_view right) {
    const size_t leftWidth = TextColumns(left);
    const size_t rightWidth = TextColumns(right);
    if (leftWidth + 1 + rightWidth <= width_) {
      lines_.push_back(std::string(left) + std::string(width_ - leftWidth - rightWidth, ' ') +
                       std::string(right));
      return;
    }
    Wrapped(left);
    if (rightWidth >= width_) return Wrapped(right);
    lines_.push_back(std::string(width_ - rightWidth, ' ') + std::string(right));
  }

  void Rule() { lines_.push_back(std::string(width_, '-')); }

  std::vector<std::string> Lines() { return std::move(lines_); }

 private:
  void Flush(std::string& line, size_t& lineWidth) {
    lines_.push_back(std::move(line));
    line.clear();
    lineWidth = 0;
  }

  const size_t width_;
  std::vector<std::string> lines_;
};

// A number as the register would print it, or as written when it does not read.
std::string Shown(const Number& number, std::string (*format)(int64_t)) {
  if (const std::optional<int64_t> value = number.value()) return format(*value);
  return number.written ? Printable(*number.written) : "?";
}

std::string Sum(std::optional<int64_t> kopecks) {
  return "=" + (kopecks ? FormatMoney(*kopecks) : std::string("?"));
}

// A value's label from its table, or, for a value the table lacks, the value behind a name.
template <size_t kRows>
std::string Label(const Labelled (&table)[kRows], const Written& written,
                  std::string_view unknownName) {
  if (const Labelled* row = FindRow(table, written)) return std::string(row->label);
  return std::string(unknownName) + Printable(*written);
}

// The requisite's printed name and its value, when the document carries it.
void AddGiven(std::string_view label, const Written& value, Slip& slip) {
  if (value) slip.Pair(label, Printable(*value));
}

// AgentData or VendorData: each attribute under its printed name.
void AddParty(const std::optional<PartyData>& party, Slip& slip) {
  if (!party) return;
  for (const auto& [name, value] : party->attributes) {
    const Labelled* row = FindRow(kPartyAttributes, std::optional<std::string>(name));
    slip.Pair(row != nullptr ? std::string(row->label) : Printable(name), Printable(value));
  }
}

// The quantity and its unit: a code of the table by its name, another unit as written.
std::string QuantityShown(const Position& position) {
  std::string quantity = Shown(position.quantity, FormatQuantity);
  if (!position.measure) return quantity;
  const Labelled* unit = FindRow(kMeasures, position.measure);
  const std::string name = unit != nullptr ? std::string(unit->label) : Printable(*position.measure);
  return name.empty() ? quantity : quantity + " " + name;
}

// A position: [М] marks goods with a marking code; the payment method tells an advance
// from a sale.
void AddPosition(const Position& position, Slip& slip) {
  slip.Wrapped((position.hasMarkingCode ? "[М] " : "") + Printable(position.name.value_or("")));
  slip.Pair(QuantityShown(position) + " × " + Shown(position.price, FormatMoney),
            "=" + Shown(position.amount, FormatMoney));
  if (position.discount.value().value_or(0) != 0) {
    slip.Pair("СКИДКА", "=" + Shown(position.discount, FormatMoney));
  }
  if (position.paymentMethod) {
    slip.Wrapped(Label(kPaymentMethods, position.paymentMethod, "СПОСОБ РАСЧЕТА "));
  }
  if (const VatRate* rate = FindRow(kVatRates, position.vatRate)) {
    slip.Wrapped(rate->label);
  } else if (position.vatRate) {
    slip.Wrapped("НДС " + Printable(*position.vatRate));
  }
  AddGiven("ПРИЗНАК АГЕНТА", position.calculationAgent, slip);
  AddParty(position.agent, slip);
  AddParty(position.vendor, slip);
}

void AddItems(const Document& document, Slip& slip) {
  for (const PrintedItem& item : document.items) {
    if (item.kind == PrintedItem::Kind::kPosition) {
      AddPosition(document.positions[item.position], slip);
    } else if (item.kind == PrintedItem::Kind::kText) {
      slip.Wrapped(Printable(item.text));
    } else {
      const Labelled* kind = FindRow(kBarcodeKinds, item.text);
      slip.Wrapped(kind != nullptr ? std::string(kind->label)
                                   : "ШТРИХКОД " + Printable(item.text));
    }
  }
}

// The date of the settlement corrected, as a date: 15.01.2025 for 2025-01-15T00:00:00.
std::string DateShown(const std::string& written) {
  const std::optional<DateTime> date = ReadDateTime(written);
  if (!date) return Printable(written);
  const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return two(date->day) + "." + two(date->month) + "." + std::to_string(date->year);
}

void AddCorrection(const CorrectionData& correction, Slip& slip) {
  if (correction.type) slip.Centered(Label(kCorrectionTypes, correction.type, "КОРРЕКЦИЯ "));
  if (correction.date) slip.Pair("ДАТА РАСЧЕТА", DateShown(*correction.date));
  AddGiven("№ ПРЕДПИСАНИЯ", correction.number, slip);
  if (correction.description) slip.Wrapped(Printable(*correction.description));
}

void AddHeading(const CheckedDocument& checked, Slip& slip) {
  const Document& document = checked.reading.document;
  slip.Centered(checked.kind == DocumentKind::kCorrection ? "КАССОВЫЙ ЧЕК КОРРЕКЦИИ"
                                                          : "КАССОВЫЙ ЧЕК");
  if (document.operationType) {
    slip.Centered(Label(kOperations, document.operationType, "ОПЕРАЦИЯ "));
  }
  if (document.correction) AddCorrection(*document.correction, slip);
  if (document.cashier) slip.Wrapped("КАССИР " + Printable(*document.cashier));
  AddGiven("ИНН КАССИРА", document.cashierInn, slip);
  if (document.taxationSystem) {
    slip.Pair("СНО", Label(kTaxationSystems, document.taxationSystem, ""));
  }
  AddGiven("МЕСТО РАСЧЕТОВ", document.saleLocation, slip);
  AddGiven("АДРЕС РАСЧЕТОВ", document.saleAddress, slip);
  AddGiven("ЭЛ. АДР. ПОКУПАТЕЛЯ", document.customerEmail, slip);
  AddGiven("ТЕЛ. ПОКУПАТЕЛЯ", document.customerPhone, slip);
  AddGiven("ЭЛ. АДР. ОТПРАВИТЕЛЯ", document.senderEmail, slip);
  AddGiven("ПРИЗНАК АГЕНТА", document.agentType, slip);
  AddParty(document.agent, slip);
  AddParty(document.vendor, slip);
}

void AddTotals(const CheckedDocument& checked, Slip& slip) {
  const Payments& payments = checked.reading.document.payments;
  const std::pair<const Number*, std::string_view> kinds[] = {
      {&payments.cash, "НАЛИЧНЫМИ"},
      {&payments.electronic, "БЕЗНАЛИЧНЫМИ"},
      {&payments.prepayment, "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)"},
      {&payments.postpayment, "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)"},
      {&payments.barter, "ИНАЯ ФОРМА ОПЛАТЫ"},
  };
  slip.Pair("ИТОГ", Sum(checked.totals.total));
  for (const auto& [payment, label] : kinds) {
    if (payment->written && payment->value() != 0) {
      slip.Pair(label, "=" + Shown(*payment, FormatMoney));
    }
  }
  if (checked.totals.change > 0) slip.Pair("СДАЧА", Sum(checked.totals.change));
  for (const VatSum& sum : checked.totals.vat) {
    slip.Pair(FindRow(kVatRates, std::string(sum.rate))->sumLabel, Sum(sum.kopecks));
  }
}

}  // namespace

std::vector<std::string> SlipLines(const CheckedDocument& checked, size_t width) {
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

}  // namespace orvane::host
