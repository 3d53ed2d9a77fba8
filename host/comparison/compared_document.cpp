#include "host/comparison/compared_document.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "host/logs/memory_budget.h"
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

// The attributes a register reads as numbers, read as the check reads them.
constexpr NumberAttribute kNumberAttributes[] = {
    {"FiscalString", "Quantity", kQuantityDecimals, kMostMillionths, FormatQuantity},
    {"FiscalString", "PriceWithDiscount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "AmountWithDiscount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "DiscountAmount", kMoneyDecimals, kMostKopecks, FormatMoney},
    {"FiscalString", "VATAmount", kMoneyDecimals, kMostKopecks, FormatMoney},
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

bool Ignored(const IgnoredAttributes& ignored, std::string_view name) {
  return std::find(ignored.begin(), ignored.end(), name) != ignored.end();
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
  std::vector<ComparedAttribute> attributes;
  for (auto& [name, value] : ElementAttributes(piece)) {
    if (!Ignored(ignored, name)) attributes.push_back(Compared(piece.name, name, std::move(value)));
  }
  if (piece.name == kPayments) {
    for (const NumberAttribute& row : kNumberAttributes) {
      const bool written =
          std::any_of(attributes.begin(), attributes.end(),
                      [&](const ComparedAttribute& a) { return a.name == row.attribute; });
      if (row.element == kPayments && !written && !Ignored(ignored, row.attribute)) {
        attributes.push_back({std::string(row.attribute), row.format(0), true});
      }
    }
  }
  std::stable_sort(
      attributes.begin(), attributes.end(),
      [](const ComparedAttribute& a, const ComparedAttribute& b) { return a.name < b.name; });
  return attributes;
}

// FNV-1a over the parts, each closed by a mark that cannot occur in them, so that the parts'
// borders count ("ab" + "c" is not "a" + "bc").
class Hash {
 public:
  void Add(std::string_view part, char mark) {
    for (char c : part) Byte(static_cast<unsigned char>(c));
    Byte(static_cast<unsigned char>(mark));
  }
  uint32_t Folded() const { return static_cast<uint32_t>(value_ ^ (value_ >> 32)); }

 private:
  void Byte(unsigned char byte) {
    value_ ^= byte;
    value_ *= 1099511628211ULL;
  }
  uint64_t value_ = 14695981039346656037ULL;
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

const ComparedElement* ChildOf(const ComparedElement& element, std::string_view name) {
  const auto child = std::find_if(element.children.begin(), element.children.end(),
                                  [&](const ComparedElement& c) { return c.name == name; });
  return child == element.children.end() ? nullptr : &*child;
}

// A kind of four in the top bits, a hash below.
uint32_t WithKind(uint32_t kind, uint32_t hash) {
  constexpr uint32_t kHashBits = (uint32_t{1} << kKindShift) - 1;
  return kind << kKindShift | (hash & kHashBits);
}

uint32_t WithKind(DocumentKind kind, uint32_t hash) {
  return WithKind(static_cast<uint32_t>(kind), hash);
}

// The elements of Positions, each lined up only with its own kind.
constexpr std::string_view kItemKinds[] = {"FiscalString", "TextString", "Barcode"};

// What makes a receipt the same one when its sums change: its operation and the names of
// its positions.
uint32_t ShapeOf(const ComparedElement& root) {
  Hash hash;
  if (const ComparedElement* parameters = ChildOf(root, "Parameters")) {
    if (const ComparedAttribute* operation = AttributeOf(*parameters, "OperationType")) {
      hash.Add(operation->value, kValueMark);
    }
  }
  if (const ComparedElement* positions = ChildOf(root, "Positions")) {
    for (const ComparedElement& item : positions->children) {
      const ComparedAttribute* name = AttributeOf(item, "Name");
      if (item.name == "FiscalString" && name != nullptr) hash.Add(name->value, kValueMark);
    }
  }
  return hash.Folded();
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
  document.fingerprint = {WithKind(document.kind, hash.Folded()), WithKind(document.kind, 0)};
  return document;
}

// The document as its tree of elements, or as its text when it is not XML.
ComparedDocument ReadTree(std::string_view text, DocumentKind kind,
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
  document.fingerprint = {WithKind(kind, ContentOf(document.root)),
                          WithKind(kind, ShapeOf(document.root))};
  return document;
}

}  // namespace

ComparedDocument UnreadDocument(std::string_view text, DocumentKind kind, std::string problem) {
  ComparedDocument document;
  document.kind = kind;
  return AsText(std::move(document), text, "not XML (" + problem + ")");
}

uint32_t ContentOf(const ComparedElement& element) {
  Hash hash;
  AddElement(element, hash);
  return hash.Folded();
}

const ComparedAttribute* AttributeOf(const ComparedElement& element, std::string_view name) {
  const auto attribute = std::find_if(element.attributes.begin(), element.attributes.end(),
                                      [&](const ComparedAttribute& a) { return a.name == name; });
  return attribute == element.attributes.end() ? nullptr : &*attribute;
}

Fingerprint ItemFingerprint(const ComparedElement& item) {
  const auto kind = static_cast<uint32_t>(
      std::find(std::begin(kItemKinds), std::end(kItemKinds), item.name) - std::begin(kItemKinds));
  Hash shape;
  shape.Add(item.name, kNameMark);
  if (const ComparedAttribute* name = AttributeOf(item, "Name")) shape.Add(name->value, kValueMark);
  return {ContentOf(item), WithKind(kind, shape.Folded())};
}

ComparedDocument ReadComparedDocument(std::string_view text, DocumentKind kind,
                                      const IgnoredAttributes& ignored) {
  // The text is UTF-8, as long as its record and twice as long where it is Cyrillic: half the
  // record's budget for each of its bytes, since diff holds a document of each side at once.
  constexpr size_t kBudgetPerTextByte = kDocumentBudgetPerByte / 2;
  try {
    const MemoryBudget budget(DocumentBudget(text.size(), kBudgetPerTextByte));
    return ReadTree(text, kind, ignored);
  } catch (const std::bad_alloc&) {
  }
  ComparedDocument document;
  document.kind = kind;
  return AsText(std::move(document), text,
                "too large to compare (its elements would take more than " +
                    std::to_string(kBudgetPerTextByte) + " times its " +
                    std::to_string(text.size()) + " bytes, or more memory than there is)");
}

}  // namespace orvane::host
