#include "host/comparison/compared_document.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/logs/xml_reader.h"
#include "host/receipts/decimal.h"

namespace orvane::host {
namespace {

// Deeper than any receipt goes: a document nested further compares as its text, so that
// the tree's code may walk it recursively.
constexpr size_t kDeepestElement = 32;

struct NumberAttribute {
  std::string_view element;
  std::string_view attribute;
  int decimals;
  int64_t most;
  std::string (*format)(int64_t);
};

// Every attribute a receipt gives as money or as a number, read by its value as the check
// reads money and quantities: the one table of them.
constexpr NumberAttribute kNumberAttributes[] = {
    {"FiscalString", "Quantity", kQuantityDecimals, kMostMillionths, FormatQuantity},
    {"FiscalString", "PriceWithDiscount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "AmountWithDiscount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "DiscountAmount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "VATAmount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "ExciseAmount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FractionalQuantity", "Numerator", kQuantityDecimals, kMostMillionths, FormatQuantity},
    {"FractionalQuantity", "Denominator", kQuantityDecimals, kMostMillionths, FormatQuantity},
    {"Payments", "Cash", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"Payments", "ElectronicPayment", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"Payments", "PrePayment", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"Payments", "PostPayment", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"Payments", "Barter", kMoneyDecimals, kMostKopecks, FormatMoney},
};

// A payment the document does not write is none: a register adds up the ones it has.
constexpr std::string_view kPayments = "Payments";

const NumberAttribute* NumberRow(std::string_view element, std::string_view attribute) {
  const auto row = std::find_if(
      std::begin(kNumberAttributes), std::end(kNumberAttributes),
      [&](const NumberAttribute& r) { return r.element == element && r.attribute == attribute; });
  return row == std::end(kNumberAttributes) ? nullptr : row;
}

ComparedAttribute Compared(std::string_view element, std::string_view name, std::string value) {
  if (const NumberAttribute* row = NumberRow(element, name)) {
    const DecimalReading reading = ReadDecimal(value, row->decimals, row->most);
    if (reading.status == DecimalReading::Status::kNumber) {
      return {std::string(name), row->format(reading.value), true};
    }
  }
  return {std::string(name), std::move(value), false};
}

std::vector<ComparedAttribute> ComparedAttributes(const XmlPiece& piece,
                                                  const IgnoredAttributes& ignored) {
  Attributes written = ElementAttributes(piece);
  std::vector<ComparedAttribute> attributes;
  attributes.reserve(written.size() + std::size(kNumberAttributes));
  for (auto& [name, value] : written) {
    if (!ignored.Ignores(piece.name, name)) {
      attributes.push_back(Compared(piece.name, name, std::move(value)));
    }
  }
  if (piece.name == kPayments) {
    for (const NumberAttribute& row : kNumberAttributes) {
      const bool written =
          std::any_of(attributes.begin(), attributes.end(),
                      [&](const ComparedAttribute& a) { return a.name == row.attribute; });
      if (row.element == kPayments && !written && !ignored.Ignores(kPayments, row.attribute)) {
        attributes.push_back({std::string(row.attribute), row.format(0), true});
      }
    }
  }
  // In name order, a name written twice in its order: an insertion sort, as an element has
  // a few attributes.
  for (size_t i = 1; i < attributes.size(); ++i) {
    for (size_t j = i; j > 0 && attributes[j].name < attributes[j - 1].name; --j) {
      std::swap(attributes[j], attributes[j - 1]);
    }
  }
  return attributes;
}

// One hash taken into another, so that their order counts.
uint64_t Mixed(uint64_t into, uint64_t hash) {
  into = (into ^ hash) * 0x9E3779B97F4A7C15ULL;
  return into ^ (into >> 29);
}

// 64 bits of a text on every platform (the library's hash has 32 where size_t has): two
// documents of equal fingerprints are taken as the same.
uint64_t Hashed(std::string_view text) {
  uint64_t hash = Mixed(0xCBF29CE484222325ULL, text.size());
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    hash = Mixed(hash, word);
  }
  uint64_t rest = 0;
  for (; at < text.size(); ++at) rest = rest << 8 | static_cast<unsigned char>(text[at]);
  return Mixed(hash, rest);
}

// The parts hashed one after another, each with a mark of what it is, so that the parts'
// borders count ("ab" + "c" is not "a" + "bc").
class Hash {
 public:
  void Add(std::string_view part, char mark) {
    value_ = Mixed(value_, Hashed(part) + static_cast<unsigned char>(mark));
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ULL;
};

// The parts of a sketch, each for values of one kind, so that one kind of value changed
// everywhere (every product renamed, another cashier) changes one part and leaves the rest.
struct SketchPart {
  std::string_view attribute;
  uint8_t part;
};

constexpr uint8_t kOtherValues = 5;  // the elements' names and what is not below
static_assert(kOtherValues + 1 == kSketchParts, "a part for each kind of value");

constexpr SketchPart kSketchPartOf[] = {
    {"Name", 0}, {"Text", 0},  // what a position or a line is
    {"Quantity", 1}, {"PriceWithDiscount", 1}, {"AmountWithDiscount", 1},
    {"DiscountAmount", 1}, {"Numerator", 1}, {"Denominator", 1},  // a position's sums
    {"VATRate", 2}, {"VATAmount", 2}, {"ExciseAmount", 2}, {"CountryOfOrigin", 2},
    {"CustomsDeclaration", 2}, {"PaymentMethod", 2}, {"CalculationSubject", 2},
    {"MeasureOfQuantity", 2}, {"CalculationAgent", 2}, {"Department", 2}, {"MarkingCode", 2},
    {"AdditionalAttribute", 2},  // its taxes and how it is sold
    {"Cash", 3}, {"ElectronicPayment", 3}, {"PrePayment", 3}, {"PostPayment", 3},
    {"Barter", 3},  // the payments
    {"CashierName", 4}, {"CashierINN", 4}, {"OperationType", 4}, {"TaxationSystem", 4},
    {"SaleAddress", 4}, {"SaleLocation", 4}, {"CustomerEmail", 4}, {"CustomerPhone", 4},
    {"SenderEmail", 4}, {"AutomatNumber", 4}, {"AgentType", 4}, {"Type", 4}, {"Number", 4},
    {"Description", 4}, {"Date", 4},  // the cashier, the receipt's own data, its correction's
};

uint8_t SketchPartOf(std::string_view attribute) {
  const auto row = std::find_if(std::begin(kSketchPartOf), std::end(kSketchPartOf),
                                [&](const SketchPart& r) { return r.attribute == attribute; });
  return row == std::end(kSketchPartOf) ? kOtherValues : row->part;
}

// The sketch of an element and all inside it: each value, with its element's and its
// attribute's names, added into the part of its kind.
class Sketch {
 public:
  void Add(const ComparedElement& element) {
    const uint64_t elementName = Hashed(element.name);
    sums_[kOtherValues] += elementName;
    for (const ComparedAttribute& attribute : element.attributes) {
      const uint64_t name = Mixed(elementName, Hashed(attribute.name));
      sums_[SketchPartOf(attribute.name)] += Mixed(name, Hashed(attribute.value));
    }
    for (const ComparedElement& child : element.children) Add(child);
  }

  void Write(uint16_t (&sketch)[kSketchParts]) const {
    for (size_t part = 0; part < kSketchParts; ++part) {
      sketch[part] = static_cast<uint16_t>((sums_[part] * 0x9E3779B97F4A7C15ULL) >> 48);
    }
  }

 private:
  uint64_t sums_[kSketchParts] = {};
};

constexpr char kNameMark = '\0';
constexpr char kValueMark = '\1';
constexpr char kNumberMark = '\2';
constexpr char kEndMark = '\3';

void AddElement(const ComparedElement& element, Hash& hash) {
  hash.Add(element.name, kNameMark);
  for (const ComparedAttribute& attribute : element.attributes) {
    hash.Add(attribute.name, kNameMark);
    hash.Add(attribute.value, attribute.number ? kNumberMark : kValueMark);
  }
  for (const ComparedElement& child : element.children) AddElement(child, hash);
  hash.Add({}, kEndMark);
}

// A kind of four in the top bits, a hash below.
uint32_t WithKind(uint32_t kind, uint64_t hash) {
  constexpr uint32_t kHashBits = (uint32_t{1} << kKindShift) - 1;
  return kind << kKindShift | (static_cast<uint32_t>(hash ^ (hash >> 32)) & kHashBits);
}

// The elements of Positions, each lined up only with its own kind (and the rest as one, which
// pairs only by its name: see CompareItems).
constexpr std::string_view kItemKinds[] = {"FiscalString", "TextString", "Barcode"};

Fingerprint FingerprintOf(uint32_t kind, const ComparedElement& element) {
  Fingerprint fingerprint{WithKind(kind, ContentOf(element)), {}};
  Sketch sketch;
  sketch.Add(element);
  sketch.Write(fingerprint.sketch);
  return fingerprint;
}

// The tree of a document's elements, built from its pieces as they are read; past the
// deepest element a receipt has, nothing more.
class TreeBuilder {
 public:
  TreeBuilder(ComparedElement& root, const IgnoredAttributes& ignored)
      : root_(root), ignored_(ignored) {}

  void Take(const XmlPiece& piece) {
    if (tooDeep_) return;
    if (piece.kind == XmlPiece::Kind::kEndTag) {
      if (!open_.empty()) open_.pop_back();
      return;
    }
    if (piece.kind != XmlPiece::Kind::kStartTag && piece.kind != XmlPiece::Kind::kEmptyTag) {
      return;
    }
    if (open_.size() == kDeepestElement) {
      tooDeep_ = true;
      return;
    }
    // An open element gains children only while it is the innermost, so the pointers to
    // the open ones stay valid.
    ComparedElement& element = open_.empty() ? root_ : open_.back()->children.emplace_back();
    element.name = std::string(piece.name);
    element.attributes = ComparedAttributes(piece, ignored_);
    if (piece.kind == XmlPiece::Kind::kStartTag) open_.push_back(&element);
  }

  bool tooDeep() const { return tooDeep_; }

 private:
  ComparedElement& root_;
  const IgnoredAttributes& ignored_;
  std::vector<ComparedElement*> open_;  // the elements not yet ended, the root first
  bool tooDeep_ = false;
};

ComparedDocument AsText(ComparedDocument document, std::string_view text, std::string problem) {
  document.problem = std::move(problem);
  document.text = std::string(text);
  document.root = {};
  Hash hash;
  hash.Add(text, kEndMark);
  // No values to share: such documents are all alike to one another.
  document.fingerprint = {WithKind(static_cast<uint32_t>(document.kind), hash.value()), {}};
  return document;
}

}  // namespace

IgnoredAttributes::IgnoredAttributes(std::initializer_list<std::string> names) {
  for (const std::string& name : names) Add(name);
}

void IgnoredAttributes::Add(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) {
    entries_.push_back({name, {}, name});
  } else {
    entries_.push_back({name, name.substr(0, slash), name.substr(slash + 1)});
  }
  held_.push_back(false);
}

bool IgnoredAttributes::Ignores(std::string_view element, std::string_view attribute) const {
  bool ignores = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.attribute == attribute && (entry.element.empty() || entry.element == element)) {
      ignores = true;
      held_[i] = true;
    }
  }
  return ignores;
}

std::vector<std::string> IgnoredAttributes::Unheld() const {
  std::vector<std::string> unheld;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!held_[i]) unheld.push_back(entries_[i].written);
  }
  return unheld;
}

uint64_t ContentOf(const ComparedElement& element) {
  Hash hash;
  AddElement(element, hash);
  return hash.value();
}

const ComparedAttribute* AttributeOf(const ComparedElement& element, std::string_view name) {
  const auto attribute = std::find_if(element.attributes.begin(), element.attributes.end(),
                                      [&](const ComparedAttribute& a) { return a.name == name; });
  return attribute == element.attributes.end() ? nullptr : &*attribute;
}

Fingerprint ItemFingerprint(const ComparedElement& item) {
  const auto kind = static_cast<uint32_t>(
      std::find(std::begin(kItemKinds), std::end(kItemKinds), item.name) - std::begin(kItemKinds));
  return FingerprintOf(kind, item);
}

ComparedDocument ReadComparedDocument(std::string_view text, DocumentKind kind,
                                      const IgnoredAttributes& ignored) {
  ComparedDocument document;
  document.kind = kind;
  TreeBuilder tree(document.root, ignored);
  const std::string problem = ReadXml(text, [&tree](const XmlPiece& piece) { tree.Take(piece); });
  if (!problem.empty()) return AsText(std::move(document), text, "not XML (" + problem + ")");
  if (tree.tooDeep()) {
    return AsText(std::move(document), text,
                  "elements nested more than " + std::to_string(kDeepestElement) + " deep");
  }
  document.fingerprint = FingerprintOf(static_cast<uint32_t>(kind), document.root);
  return document;
}

}  // namespace orvane::host
