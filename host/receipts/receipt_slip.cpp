#include "host/receipts/receipt_slip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "host/logs/visible_text.h"
#include "host/receipts/marking_code.h"
#include "host/receipts/receipt_values.h"
#include "host/receipts/text_columns.h"
#include "unicode/utf.h"

namespace orvane::host {

// A piece of the slip's text, and its columns where they are known without measuring it: a
// literal of the slip's own or a label of the tables (whose characters take a column each),
// a number the slip wrote.
struct Piece {
  static constexpr size_t kUnmeasured = SIZE_MAX;

  Piece(std::string_view text) : text(text) {}  // NOLINT: any text is a piece
  Piece(std::string_view text, size_t columns) : text(text), columns(columns) {}
  template <size_t kSize>
  constexpr Piece(const char (&literal)[kSize])  // NOLINT: as is a literal
      : text(literal, kSize - 1), columns(CodePointCount(text)) {}

  // Its columns, measured when they are not known.
  size_t Measured() const {
    if (columns != kUnmeasured) return columns;
    return text.empty() ? 0 : TextColumns(text);
  }

  std::string_view text;
  size_t columns = kUnmeasured;
};

// Text of the slip in pieces that follow one another, a label and a value, a sign and a sum,
// so that none is copied only to be joined.
using Pieces = std::initializer_list<Piece>;

// Lays a slip out into a SlipText's buffers.
class SlipWriter {
 public:
  SlipWriter(SlipText& laid, size_t width, std::string_view margin)
      : laid_(laid), width_(width), margin_(margin) {
    laid_.lineBreak_.assign(1, '\n').append(margin);
    laid_.text_.CutTo(0);
    laid_.text_.Append(margin_);
    laid_.spans_.clear();
    laid_.lines_.clear();
    laid_.kept_.Clear();
  }

  // The position (from 1; 0 for the receipt's own lines) and the attributes the lines added
  // next print, so that a finding can be shown beside its line.
  void About(size_t position, std::string_view attributes) {
    position_ = position;
    attributes_ = attributes;
  }

  // Words wrapped to the width; a word wider than a line is cut where the line ends.
  void Wrapped(Pieces pieces) { Wrap(Joined(pieces), KnownColumns(pieces)); }

  void Centered(Pieces pieces) {
    const size_t textWidth = Columns(pieces);
    if (textWidth >= width_) return Wrapped(pieces);
    Append((width_ - textWidth) / 2, pieces);
    EndLine();
  }

  // The left text and the right one at the line's end; the right on a line of its own when
  // both do not fit.
  void Pair(Pieces left, Pieces right) {
    const size_t leftWidth = Columns(left);
    const size_t rightWidth = Columns(right);
    if (leftWidth + 1 + rightWidth <= width_) {
      Append(0, left);
      Append(width_ - leftWidth - rightWidth, right);
      return EndLine();
    }
    Wrapped(left);
    if (rightWidth >= width_) return Wrapped(right);
    Append(width_ - rightWidth, right);
    EndLine();
  }

  void Rule() {
    About(0, "");
    Text().Append(width_, '-');
    EndLine();
  }

  // Text of the document as one line of a slip: nothing in it acts on the terminal, and a
  // tab is a space, so that its columns are known. Most text shows as written, uncopied.
  std::string_view Printable(std::string_view text) {
    if (ShowsAsWritten(text) && text.find('\t') == std::string_view::npos) return text;
    std::string shown = VisibleText(text);
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    return Kept(shown);
  }

  // A text made for the slip, kept until it is laid out again.
  std::string_view Kept(std::string_view text) { return laid_.kept_.Keep(text); }

  const std::vector<SlipLine>& Lines() {
    Text().CutTo(LineStart() - margin_.size());  // no line is being filled
    const std::string_view text = laid_.text_.view();
    for (size_t i = 0; i < laid_.lines_.size(); ++i) {
      const auto [begin, end] = laid_.spans_[i];
      laid_.lines_[i].text = text.substr(begin, end - begin);
    }
    return laid_.lines_;
  }

 private:
  SlipText::Text& Text() { return laid_.text_; }

  // Appends the pieces after `spaces` spaces.
  void Append(size_t spaces, Pieces pieces) {
    if (spaces > 0) Text().Append(spaces, ' ');
    for (const Piece& piece : pieces) {
      if (!piece.text.empty()) Text().Append(piece.text);
    }
  }

  // The columns of the pieces, each known or measured.
  static size_t Columns(Pieces pieces) {
    size_t columns = 0;
    for (const Piece& piece : pieces) columns += piece.Measured();
    return columns;
  }

  // The columns of the pieces when each is known; kUnmeasured otherwise.
  static size_t KnownColumns(Pieces pieces) {
    size_t columns = 0;
    for (const Piece& piece : pieces) {
      if (piece.columns == Piece::kUnmeasured) return Piece::kUnmeasured;
      columns += piece.columns;
    }
    return columns;
  }

  // The pieces as one text; copied only when more than one holds any.
  std::string_view Joined(Pieces pieces) {
    const auto given = [](const Piece& piece) { return !piece.text.empty(); };
    const auto first = std::find_if(pieces.begin(), pieces.end(), given);
    if (first == pieces.end()) return {};
    if (std::find_if(first + 1, pieces.end(), given) == pieces.end()) return first->text;
    laid_.joined_.clear();
    for (const Piece& piece : pieces) laid_.joined_.append(piece.text);
    return laid_.joined_;
  }

  // Whether the text of so many columns (kUnmeasured: not known yet) is its line as it
  // stands, as the word-by-word filling would lay it: it fits, its words are one space apart,
  // and the first takes a column (a word of no width that starts a line is joined to the next
  // without a space).
  bool IsOneLine(std::string_view text, size_t columns) const {
    return !text.empty() && text.front() != ' ' && text.back() != ' ' &&
           StartsWithAColumn(text) && text.find("  ") == std::string_view::npos &&
           Piece(text, columns).Measured() <= width_;
  }

  // Ends the line being filled, at the text's end, and starts the next behind the margin.
  void EndLine() {
    laid_.spans_.emplace_back(LineStart(), Text().size());
    laid_.lines_.push_back({{}, position_, attributes_});
    Text().Append(laid_.lineBreak_);
  }

  // Where the line being filled begins: after the last line's end and the margin.
  size_t LineStart() const {
    return (laid_.spans_.empty() ? 0 : laid_.spans_.back().second + 1) + margin_.size();
  }

  void Wrap(std::string_view text, size_t columns = Piece::kUnmeasured) {
    if (IsOneLine(text, columns)) {
      Text().Append(text);
      return EndLine();
    }
    const size_t linesBefore = laid_.spans_.size();
    size_t lineWidth = 0;  // of the line being filled, from LineStart() to the text's end
    for (size_t at = 0; at <= text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      std::string_view word = text.substr(at, end - at);
      at = end + 1;
      for (size_t wordWidth = TextColumns(word); !word.empty();) {
        if (lineWidth + (lineWidth > 0) + wordWidth <= width_) {
          if (lineWidth > 0) Text().Append(1, ' ');
          Text().Append(word);
          lineWidth += wordWidth + (lineWidth > 0);
          break;
        }
        if (lineWidth > 0) {
          EndLine();
          lineWidth = 0;
          continue;
        }
        // A line of its own, before what of no width the line being filled holds.
        const std::string_view piece = word.substr(0, ColumnsOffset(word, width_));
        const std::string filled(Text().view().substr(LineStart()));
        Text().CutTo(LineStart());
        Text().Append(piece);
        EndLine();
        Text().Append(filled);
        word.remove_prefix(piece.size());
        wordWidth -= TextColumns(piece);
      }
    }
    if (lineWidth > 0 || laid_.spans_.size() == linesBefore) return EndLine();
    Text().CutTo(LineStart());  // what is left has no width and no line
  }

  SlipText& laid_;
  const size_t width_;
  const std::string_view margin_;
  size_t position_ = 0;
  std::string_view attributes_;
};

namespace {

using NumberWriter = char* (*)(int64_t, char*);

// A number in the form `write` gives it, kept by the slip: digits, a sign and a dot, a
// column each.
Piece Formatted(int64_t value, NumberWriter write, SlipWriter& slip) {
  char text[kMostFormattedBytes];
  const size_t size = static_cast<size_t>(write(value, text) - text);
  return {slip.Kept(std::string_view(text, size)), size};
}

// A number as the register would print it, or as written when it does not read.
Piece Shown(const Number& number, NumberWriter write, SlipWriter& slip) {
  if (const std::optional<int64_t> value = number.value()) return Formatted(*value, write, slip);
  return number.written ? Piece(slip.Printable(*number.written)) : Piece("?");
}

Piece Sum(std::optional<int64_t> kopecks, SlipWriter& slip) {
  return kopecks ? Formatted(*kopecks, WriteMoney, slip) : Piece("?");
}

// A label of the tables.
Piece LabelPiece(const Labelled& row) { return {row.label, row.labelColumns}; }

// A value's label from its table, or, for a value the table lacks, the value behind a name.
struct Label {
  Piece name;
  Piece value;
};

template <size_t kRows>
Label LabelOf(const Labelled (&table)[kRows], const Written& written, Piece unknownName,
              SlipWriter& slip) {
  if (const Labelled* row = FindRow(table, written)) return {LabelPiece(*row), ""};
  return {unknownName, slip.Printable(*written)};
}

// The requisite's printed name and its value, when the document carries it.
void AddGiven(Piece label, const Written& value, SlipWriter& slip) {
  if (value) slip.Pair({label}, {slip.Printable(*value)});
}

// AgentData, VendorData or CustomerDetail: each attribute under its printed name, the line
// about the element's attribute (VendorData.VendorINN).
template <size_t kRows>
void AddParty(const std::optional<PartyData>& party, std::string_view element,
              const Labelled (&labels)[kRows], size_t number, SlipWriter& slip) {
  if (!party) return;
  for (const auto& [name, value] : party->attributes) {
    slip.About(number, slip.Kept(std::string(element) + "." + name));
    const Labelled* row = FindSpelling(labels, name);
    slip.Pair({row != nullptr ? LabelPiece(*row) : Piece(slip.Printable(name))},
              {slip.Printable(value)});
  }
}

void AddAgentAndSupplier(const std::optional<PartyData>& agent,
                         const std::optional<PartyData>& vendor, size_t number, SlipWriter& slip) {
  AddParty(agent, "AgentData", kPartyAttributes, number, slip);
  AddParty(vendor, "VendorData", kPartyAttributes, number, slip);
}

// The marking code decoded, its GS shown, and the GTIN and serial read from it; a code that is
// not Base64 as written.
void AddMark(const std::string& written, SlipWriter& slip) {
  const MarkReading mark = ReadMark(written);
  const bool decoded = mark.status != MarkReading::Status::kNotBase64;
  slip.Pair({"КОД МАРКИРОВКИ"}, {slip.Printable(decoded ? mark.code : written)});
  if (!mark.gtin.empty()) slip.Pair({"GTIN"}, {slip.Kept(mark.gtin)});
  if (!mark.serial.empty()) slip.Pair({"СЕРИЙНЫЙ НОМЕР"}, {slip.Printable(mark.serial)});
}

// What a position carries of its goods: the mark, the part of a pack, the origin, the excise.
void AddGoods(const Position& position, size_t number, SlipWriter& slip) {
  slip.About(number, "MarkingCode");
  if (position.markingCode) AddMark(*position.markingCode, slip);
  slip.About(number, "FractionalQuantity");
  if (const std::optional<FractionalQuantity>& fraction = position.fraction) {
    const auto part = [&](const Number& value) {
      return value.written ? Piece(slip.Printable(*value.written)) : Piece("?");
    };
    slip.Pair({"ДРОБНОЕ КОЛИЧЕСТВО"},
              {part(fraction->numerator), "/", part(fraction->denominator)});
  }
  slip.About(number, "CountryOfOrigin");
  AddGiven("СТРАНА ПРОИСХОЖДЕНИЯ", position.countryOfOrigin, slip);
  slip.About(number, "CustomsDeclaration");
  AddGiven("НОМЕР ТАМОЖЕННОЙ ДЕКЛАРАЦИИ", position.customsDeclaration, slip);
  slip.About(number, "ExciseAmount");
  if (position.excise.written) {
    slip.Pair({"СУММА АКЦИЗА"}, {"=", Shown(position.excise, WriteMoney, slip)});
  }
}

// The unit of the quantity: a code of the table by its name, another unit as written.
Piece UnitShown(const Position& position, SlipWriter& slip) {
  if (!position.measure) return "";
  const Labelled* unit = FindRow(kMeasures, position.measure);
  return unit != nullptr ? LabelPiece(*unit) : Piece(slip.Printable(*position.measure));
}

// A position: [М] marks goods with a marking code; the payment method tells an advance
// from a sale.
void AddPosition(const Position& position, size_t number, SlipWriter& slip) {
  slip.About(number, "Name");
  const std::string_view name = position.name ? std::string_view(*position.name) : "";
  slip.Wrapped({position.markingCode ? Piece("[М] ") : Piece(""), slip.Printable(name)});
  slip.About(number, "Quantity MeasureOfQuantity PriceWithDiscount AmountWithDiscount");
  const Piece unit = UnitShown(position, slip);
  const Piece beforeUnit = unit.text.empty() ? Piece("") : Piece(" ");
  slip.Pair({Shown(position.quantity, WriteQuantity, slip), beforeUnit, unit, " × ",
             Shown(position.price, WriteMoney, slip)},
            {"=", Shown(position.amount, WriteMoney, slip)});
  if (position.discount.value().value_or(0) != 0) {
    slip.About(number, "DiscountAmount");
    slip.Pair({"СКИДКА"}, {"=", Shown(position.discount, WriteMoney, slip)});
  }
  slip.About(number, "PaymentMethod");
  if (position.paymentMethod) {
    const Label method = LabelOf(kPaymentMethods, position.paymentMethod, "СПОСОБ РАСЧЕТА ", slip);
    slip.Wrapped({method.name, method.value});
  }
  slip.About(number, "VATRate VATAmount");
  if (const VatRate* rate = FindRow(kVatRates, position.vatRate)) {
    slip.Wrapped({{rate->label, rate->labelColumns}});
  } else if (position.vatRate) {
    slip.Wrapped({"НДС ", slip.Printable(*position.vatRate)});
  }
  AddGoods(position, number, slip);
  slip.About(number, "CalculationAgent");
  if (position.calculationAgent) {
    const Label kind = LabelOf(kAgentKinds, position.calculationAgent, "", slip);
    slip.Pair({"ПРИЗНАК АГЕНТА"}, {kind.name, kind.value});
  }
  AddAgentAndSupplier(position.agent, position.vendor, number, slip);
}

void AddItems(const Document& document, SlipWriter& slip) {
  for (const PrintedItem& item : document.items) {
    if (item.kind == PrintedItem::Kind::kPosition) {
      AddPosition(document.positions[item.position], item.position + 1, slip);
      continue;
    }
    slip.About(0, "");
    if (item.kind == PrintedItem::Kind::kText) {
      slip.Wrapped({slip.Printable(item.text)});
    } else if (const Labelled* kind = FindSpelling(kBarcodeKinds, item.text)) {
      slip.Wrapped({LabelPiece(*kind)});
    } else {
      slip.Wrapped({"ШТРИХКОД ", slip.Printable(item.text)});
    }
  }
}

// The date of the settlement corrected, as a date: 15.01.2025 for 2025-01-15T00:00:00.
std::string_view DateShown(const std::string& written, SlipWriter& slip) {
  const std::optional<DateTime> date = ReadDateTime(written);
  if (!date) return slip.Printable(written);
  const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return slip.Kept(two(date->day) + "." + two(date->month) + "." + std::to_string(date->year));
}

void AddCorrection(const CorrectionData& correction, SlipWriter& slip) {
  if (correction.type) {
    const Label type = LabelOf(kCorrectionTypes, correction.type, "КОРРЕКЦИЯ ", slip);
    slip.Centered({type.name, type.value});
  }
  if (correction.date) slip.Pair({"ДАТА РАСЧЕТА"}, {DateShown(*correction.date, slip)});
  AddGiven("№ ПРЕДПИСАНИЯ", correction.number, slip);
  if (correction.description) slip.Wrapped({slip.Printable(*correction.description)});
}

void AddHeading(const CheckedDocument& checked, SlipWriter& slip) {
  const Document& document = checked.reading.document;
  slip.About(0, "");
  slip.Centered({checked.kind == DocumentKind::kCorrection ? Piece("КАССОВЫЙ ЧЕК КОРРЕКЦИИ")
                                                           : Piece("КАССОВЫЙ ЧЕК")});
  slip.About(0, "OperationType");
  if (document.operationType) {
    const Label operation = LabelOf(kOperations, document.operationType, "ОПЕРАЦИЯ ", slip);
    slip.Centered({operation.name, operation.value});
  }
  slip.About(0, "CorrectionData");
  if (document.correction) AddCorrection(*document.correction, slip);
  slip.About(0, "CashierName");
  if (document.cashier) slip.Wrapped({"КАССИР ", slip.Printable(*document.cashier)});
  slip.About(0, "CashierINN");
  AddGiven("ИНН КАССИРА", document.cashierInn, slip);
  slip.About(0, "TaxationSystem");
  if (document.taxationSystem) {
    const Label system = LabelOf(kTaxationSystems, document.taxationSystem, "", slip);
    slip.Pair({"СНО"}, {system.name, system.value});
  }
  slip.About(0, "");
  AddGiven("МЕСТО РАСЧЕТОВ", document.saleLocation, slip);
  AddGiven("АДРЕС РАСЧЕТОВ", document.saleAddress, slip);
  AddParty(document.customer, "CustomerDetail", kCustomerAttributes, 0, slip);
  slip.About(0, "CustomerEmail");
  AddGiven("ЭЛ. АДР. ПОКУПАТЕЛЯ", document.customerEmail, slip);
  slip.About(0, "CustomerPhone");
  AddGiven("ТЕЛ. ПОКУПАТЕЛЯ", document.customerPhone, slip);
  slip.About(0, "");
  AddGiven("ЭЛ. АДР. ОТПРАВИТЕЛЯ", document.senderEmail, slip);
  AddGiven("ПРИЗНАК АГЕНТА", document.agentType, slip);
  AddAgentAndSupplier(document.agent, document.vendor, 0, slip);
}

void AddTotals(const CheckedDocument& checked, SlipWriter& slip) {
  const Payments& payments = checked.reading.document.payments;
  slip.About(0, "Payments");
  slip.Pair({"ИТОГ"}, {"=", Sum(checked.totals.total, slip)});
  for (const PaymentKind& kind : kPaymentKinds) {
    const Number& payment = payments.*kind.field;
    if (payment.written && payment.value() != 0) {
      slip.About(0, kind.attribute);
      slip.Pair({{kind.label, kind.labelColumns}}, {"=", Shown(payment, WriteMoney, slip)});
    }
  }
  slip.About(0, "");
  if (checked.totals.change > 0) slip.Pair({"СДАЧА"}, {"=", Sum(checked.totals.change, slip)});
  for (const VatSum& sum : checked.totals.vat) {
    const VatRate& rate = *FindSpelling(kVatRates, sum.rate);
    slip.Pair({{rate.sumLabel, rate.sumLabelColumns}}, {"=", Sum(sum.kopecks, slip)});
  }
}

}  // namespace

// Pieces of up to 16 bytes, most of a slip's, in two moves that may overlap.
void SlipText::Text::CopyShort(char* to, std::string_view piece) {
  const char* const from = piece.data();
  const size_t size = piece.size();
  const auto move = [&](auto word, size_t at) {
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
  };
  if (size >= 8 && size <= 16) {
    move(uint64_t{}, 0);
    move(uint64_t{}, size - 8);
  } else if (size >= 4 && size < 8) {
    move(uint32_t{}, 0);
    move(uint32_t{}, size - 4);
  } else if (size > 0 && size < 4) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  } else if (size > 16) {
    std::memcpy(to, from, size);
  }
}

std::string_view SlipText::Kept::Keep(std::string_view text) {
  if (used_ == 0 || blocks_[used_ - 1].size - filled_ < text.size()) {
    if (used_ == blocks_.size()) blocks_.push_back({nullptr, 0});
    Block& next = blocks_[used_++];
    if (next.size < text.size()) {
      next.size = std::max(kBlockSize, text.size());
      next.bytes = std::make_unique<char[]>(next.size);
    }
    filled_ = 0;
  }
  char* const at = blocks_[used_ - 1].bytes.get() + filled_;
  Text::CopyShort(at, text);
  filled_ += text.size();
  return {at, text.size()};
}

void SlipText::Text::Grow(size_t count) {
  const size_t capacity = std::max(2 * capacity_, size_ + count);
  auto grown = std::make_unique<char[]>(capacity);
  if (size_ > 0) std::memcpy(grown.get(), block_.get(), size_);
  block_ = std::move(grown);
  capacity_ = capacity;
}

const std::vector<SlipLine>& SlipText::Lay(const CheckedDocument& checked, size_t width,
                                           std::string_view margin) {
  SlipWriter slip(*this, std::max(width, kNarrowestSlip), margin);
  if (!checked.understood) return slip.Lines();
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
  SlipText slip;
  std::vector<std::string> texts;
  for (const SlipLine& line : slip.Lay(checked, width)) texts.emplace_back(line.text);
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
