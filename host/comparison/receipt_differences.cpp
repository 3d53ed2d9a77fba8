/*
 * Turns a pair of parsed documents into a flat list of differences, and renders each difference as
 * a line of text or a JSON object. CompareDocuments first settles the cases where no element can
 * be compared (a problem on either side, or different roots), then CompareElements walks both
 * trees at once. The walk recurses through CompareItems below Positions and CompareChildren
 * elsewhere, passing down the path said so far and appending to one shared list, so results keep
 * the order of the walk. Values travel as ShownValue, which holds the raw text apart from its
 * quoting and words: DifferenceLine decorates it, DifferenceJson writes it bare.
 */
#include "host/comparison/receipt_differences.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "host/comparison/look_alike.h"
#include "host/logs/visible_text.h"
#include "host/receipts/decimal.h"
#include "host/receipts/receipt_json.h"
#include "host/receipts/receipt_values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

using Differences = std::vector<Difference>;

constexpr std::string_view kPositions = "Positions";
constexpr std::string_view kFiscalString = "FiscalString";
constexpr std::string_view kTextString = "TextString";
constexpr std::string_view kAbsent = "absent";

// An empty path adds no leading comma, so labels directly under the root stand alone.
std::string Joined(const std::string& where, const std::string& label) {
  return where.empty() ? label : where + ", " + label;
}

// Ties an element and attribute pair to its table of words. The tables differ in length, so each
// is held as a half-open range: last points one past the final row.
struct Enumeration {
  std::string_view element;
  std::string_view attribute;
  const Labelled* first;
  const Labelled* last;
};

// The row count is deduced from the array itself, so a table may grow without a change here.
template <size_t kRows>
constexpr Enumeration Words(std::string_view element, std::string_view attribute,
                            const Labelled (&table)[kRows]) {
  return {element, attribute, table, table + kRows};
}

// The enumerations whose values a slip prints in words.
constexpr Enumeration kEnumerations[] = {
    Words("Parameters", "OperationType", kOperations),
    Words("Parameters", "TaxationSystem", kTaxationSystems),
    Words("CorrectionData", "Type", kCorrectionTypes),
    Words("FiscalString", "PaymentMethod", kPaymentMethods),
    Words("FiscalString", "MeasureOfQuantity", kMeasures),
};

// The words the slip prints for a value of the element's attribute; empty for none.
std::string_view WordsOf(std::string_view element, const ComparedAttribute& attribute) {
  // The element must match as well as the attribute: a Type is put in words under CorrectionData
  // but not under another element.
  for (const Enumeration& enumeration : kEnumerations) {
    if (enumeration.element != element || enumeration.attribute != attribute.name) continue;
    const Labelled* row = std::find_if(enumeration.first, enumeration.last, [&](const Labelled& r) {
      return r.spelling == attribute.value;
    });
    // A value with no row in its table gets no words, and Shown then treats it like an ordinary
    // value.
    return row == enumeration.last ? std::string_view() : row->label;
  }
  return {};
}

// A null attribute becomes a ShownValue without a value, which prints as absent. Leaving out the
// element turns words off, since no enumeration has an empty element name.
ShownValue Shown(const ComparedAttribute* attribute, std::string_view element = {}) {
  if (attribute == nullptr) return {};
  const std::string_view words = WordsOf(element, *attribute);
  // Quotes mark plain text only: a number or a value with words goes without them.
  return {attribute->value, !attribute->number && words.empty(), words};
}

// What the tool says of a document or an element, shown as it is.
ShownValue Plain(std::string text) { return {std::move(text), false, {}}; }

// Text in quotes, a quote or a backslash in it escaped, so that the value's end is plain.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Absence prints bare while a text value is quoted, so a text that itself reads absent can be told
// from a missing attribute.
std::string ShownText(const ShownValue& shown) {
  if (!shown.value) return std::string(kAbsent);
  const std::string text = shown.quoted ? Quoted(*shown.value) : *shown.value;
  return shown.words.empty() ? text : text + " (" + std::string(shown.words) + ")";
}

// An element in one line: its attributes as XML writes them, numbers as read.
std::string ElementSummary(const ComparedElement& element) {
  // Only the element's own attributes are summed up, not its children. Shown is called without the
  // element name, so enumeration values stay as raw values here.
  std::string summary;
  for (const ComparedAttribute& attribute : element.attributes) {
    if (!summary.empty()) summary += ' ';
    summary += attribute.name + "=" + ShownText(Shown(&attribute));
  }
  // An element without attributes would give an empty summary, so its name in angle brackets
  // stands in.
  return summary.empty() ? "<" + element.name + ">" : summary;
}

// A position as its slip line gives it: "Молоко 3,2%", 2 × 89.90 = 179.80.
std::string PositionSummary(const ComparedElement& position) {
  // A missing attribute leaves a question mark in its slot, so the line keeps its shape and the
  // other figures stay readable.
  const auto part = [&position](std::string_view name) {
    const ComparedAttribute* attribute = AttributeOf(position, name);
    return attribute == nullptr ? std::string("?") : ShownText(Shown(attribute));
  };
  return part("Name") + ", " + part("Quantity") + " × " + part("PriceWithDiscount") + " = " +
         part("AmountWithDiscount");
}

// Positions have a summary of their own; other kinds of item fall back to listing their
// attributes.
std::string ItemSummary(const ComparedElement& item) {
  return item.name == kFiscalString ? PositionSummary(item) : ElementSummary(item);
}

// The label of an element of Positions, by its place among the elements of its kind; a
// position's name beside its number.
std::string ItemLabel(const ComparedElement& item, size_t ordinal) {
  const std::string number = std::to_string(ordinal);
  if (item.name == kFiscalString) {
    const ComparedAttribute* name = AttributeOf(item, "Name");
    // Without a Name attribute the label is just the number, as in "position 2".
    return "position " + number + (name == nullptr ? "" : " " + Quoted(name->value));
  }
  if (item.name == kTextString) return "text line " + number;
  if (item.name == "Barcode") return "barcode " + number;
  return item.name + " " + number;
}

// Each element's place from 1 among the elements of its name.
std::vector<size_t> Ordinals(const std::vector<ComparedElement>& elements) {
  // Counts are kept per name: FiscalString, TextString, FiscalString gives 1, 1, 2. The keys are
  // views into the elements' own names, so the elements must not change while this runs.
  std::map<std::string_view, size_t> seen;
  std::vector<size_t> ordinals;
  ordinals.reserve(elements.size());
  // A name not seen before starts from zero in the map, so the increment before use yields 1.
  for (const ComparedElement& element : elements) ordinals.push_back(++seen[element.name]);
  return ordinals;
}

// A side that lacks the attribute is passed as an empty ShownValue; the summary stays empty for
// this kind of change.
void Changed(const std::string& where, const std::string& attribute, ShownValue from, ShownValue to,
             Differences& out) {
  out.push_back(
      {Difference::Change::kChanged, where, attribute, std::move(from), std::move(to), {}});
}

// The counterpart of Changed for whole elements: attribute, from and to stay empty, and the
// summary carries the content.
void AddedOrRemoved(Difference::Change change, const std::string& where, std::string summary,
                    Differences& out) {
  out.push_back({change, where, {}, {}, {}, std::move(summary)});
}

// Both lists are in name order; a name written twice pairs in order.
void CompareAttributes(const ComparedElement& expectedElement, const ComparedElement& actualElement,
                       const std::string& where, Differences& out) {
  // A merge of two sorted lists, which gives wrong pairs if either is out of order. With Name,
  // Price against Name, Tax, the Name attributes pair, Price sorts before Tax and is told as gone,
  // then the expected list is at its end and Tax is told as new.
  const std::vector<ComparedAttribute>& expected = expectedElement.attributes;
  const std::vector<ComparedAttribute>& actual = actualElement.attributes;
  // One name serves both sides, because callers pair only elements of the same name.
  const std::string_view element = expectedElement.name;
  size_t e = 0;
  size_t a = 0;
  while (e < expected.size() || a < actual.size()) {
    // The end of the actual list is tested first, so actual[a] is not read past its end; the next
    // branch guards expected[e] in the same way.
    if (a == actual.size() || (e < expected.size() && expected[e].name < actual[a].name)) {
      Changed(where, expected[e].name, Shown(&expected[e], element), {}, out);
      ++e;
    } else if (e == expected.size() || actual[a].name < expected[e].name) {
      Changed(where, actual[a].name, {}, Shown(&actual[a], element), out);
      ++a;
    } else {
      // The number flag counts too: the same characters read as a number on one side and as text
      // on the other are a difference, even though the values match.
      if (expected[e].value != actual[a].value || expected[e].number != actual[a].number) {
        Changed(where, expected[e].name, Shown(&expected[e], element), Shown(&actual[a], element),
                out);
      }
      ++e;
      ++a;
    }
  }
}

// Declared ahead because CompareItems and CompareChildren call it for each matched pair while it
// calls them for the children. The recursion ends at elements without children.
void CompareElements(const ComparedElement& expected, const ComparedElement& actual,
                     const std::string& where, Differences& out);

// The elements of Positions, lined up as the documents are, so that a position inserted is
// one position added.
void CompareItems(const std::vector<ComparedElement>& expected,
                  const std::vector<ComparedElement>& actual, const std::string& where,
                  Differences& out) {
  // LineUp sees only these fingerprints, one per item and in item order, so an index into the keys
  // is also an index into the items.
  std::vector<Fingerprint> eKeys, aKeys;
  for (const ComparedElement& item : expected) eKeys.push_back(ItemFingerprint(item));
  for (const ComparedElement& item : actual) aKeys.push_back(ItemFingerprint(item));
  const std::vector<size_t> eOrdinals = Ordinals(expected);
  const std::vector<size_t> aOrdinals = Ordinals(actual);
  // The steps carry a kind and a count but no positions, so these two cursors must advance exactly
  // as each step says: removed moves e, added moves a, and a pair moves both.
  size_t e = 0;
  size_t a = 0;
  // The label and summary are built from the current item before the cursor moves on.
  const auto removed = [&] {
    AddedOrRemoved(Difference::Change::kRemoved,
                   Joined(where, ItemLabel(expected[e], eOrdinals[e])), ItemSummary(expected[e]),
                   out);
    ++e;
  };
  const auto added = [&] {
    AddedOrRemoved(Difference::Change::kAdded, Joined(where, ItemLabel(actual[a], aOrdinals[a])),
                   ItemSummary(actual[a]), out);
    ++a;
  };
  for (const Step& step : LineUp(eKeys.data(), eKeys.size(), aKeys.data(), aKeys.size()).steps) {
    for (size_t i = 0; i < step.count; ++i) {
      if (step.kind == Step::Kind::kAdded) {
        added();
      } else if (step.kind == Step::Kind::kRemoved) {
        removed();
      } else if (expected[e].name != actual[a].name) {
        // An element's name is part of what it is: <Foo> is no <Bar> with other values.
        removed();
        added();
      } else {
        // A matched item is labelled by its expected place. If one position was inserted at the
        // front, expected position 2 is compared with actual position 3 and still called position
        // 2.
        CompareElements(expected[e], actual[a], Joined(where, ItemLabel(expected[e], eOrdinals[e])),
                        out);
        ++e;
        ++a;
      }
    }
  }
}

// Children other than positions pair by name, in order: the second UserAttribute with the
// second. A name that stands more than once is numbered.
void CompareChildren(const std::vector<ComparedElement>& expected,
                     const std::vector<ComparedElement>& actual, const std::string& where,
                     Differences& out) {
  // Holds pointers into the two child lists, which outlive this function's use of them.
  struct Named {
    std::vector<const ComparedElement*> expected, actual;
  };
  std::vector<std::string_view> names;  // in the order they first stand
  std::map<std::string_view, Named> byName;
  const auto add = [&](const ComparedElement& child, bool isExpected) {
    auto [entry, fresh] = byName.try_emplace(child.name);
    // The map sorts by name, so the order of first appearance is kept separately to report
    // differences in document order.
    if (fresh) names.push_back(child.name);
    (isExpected ? entry->second.expected : entry->second.actual).push_back(&child);
  };
  // Expected children go in first, so names found only on the actual side come after them.
  for (const ComparedElement& child : expected) add(child, true);
  for (const ComparedElement& child : actual) add(child, false);
  for (std::string_view name : names) {
    const Named& named = byName[name];
    // Repetition on either side numbers both. With two Payment elements expected and one actual,
    // "Payment 1" is compared and "Payment 2" is removed.
    const bool numbered = named.expected.size() > 1 || named.actual.size() > 1;
    const auto label = [&](size_t index) {
      const std::string bare(name);
      return Joined(where, numbered ? bare + " " + std::to_string(index + 1) : bare);
    };
    // Pairs cover the shorter list; of the two loops that follow the pairing, at most one runs,
    // for the side with elements left over.
    const size_t both = std::min(named.expected.size(), named.actual.size());
    for (size_t i = 0; i < both; ++i) {
      const ComparedElement& child = *named.expected[i];
      // Positions adds no word of its own: its elements are named "position 2" and so on.
      CompareElements(child, *named.actual[i], child.name == kPositions ? where : label(i), out);
    }
    for (size_t i = both; i < named.expected.size(); ++i) {
      AddedOrRemoved(Difference::Change::kRemoved, label(i), ElementSummary(*named.expected[i]),
                     out);
    }
    for (size_t i = both; i < named.actual.size(); ++i) {
      AddedOrRemoved(Difference::Change::kAdded, label(i), ElementSummary(*named.actual[i]), out);
    }
  }
}

void CompareElements(const ComparedElement& expected, const ComparedElement& actual,
                     const std::string& where, Differences& out) {
  // An element's own attributes are reported before anything inside it.
  CompareAttributes(expected, actual, where, out);
  if (expected.name == kPositions) {
    CompareItems(expected.children, actual.children, where, out);
  } else {
    CompareChildren(expected.children, actual.children, where, out);
  }
}

// Returns the first child of that name, or null. The pointer is into the element passed in, so it
// must not outlive it.
const ComparedElement* ChildNamed(const ComparedElement& element, std::string_view name) {
  for (const ComparedElement& child : element.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

// "1 250.00": the thousands of a sum apart, as a slip shows them to be read.
std::string GroupedMoney(int64_t kopecks) {
  // Works on the formatted text and relies on it having a decimal point.
  std::string text = FormatMoney(kopecks);
  const size_t start = text[0] == '-' ? 1 : 0;
  // Steps left from the point three digits at a time. For "1234567.89" the point is at 7, so
  // spaces go in at 4 and then at 1, giving "1 234 567.89". For "-250.00" the point is at 4, not
  // beyond start + 3, so no space lands after the sign.
  for (size_t at = text.find('.'); at > start + 3; at -= 3) text.insert(at - 3, " ");
  return text;
}

// The sum of the positions' amounts, if each reads.
std::optional<int64_t> TotalOf(const std::vector<const ComparedElement*>& positions) {
  // No positions at all give a total of zero, which is not the same as no total.
  int64_t total = 0;
  for (const ComparedElement* position : positions) {
    const ComparedAttribute* amount = AttributeOf(*position, "AmountWithDiscount");
    // One missing or unreadable amount drops the whole total, since a partial sum would look like
    // a real one. The number flag is checked before the decimal is read because its value is used
    // without a further test.
    if (amount == nullptr || !amount->number) return std::nullopt;
    const std::optional<int64_t> sum =
        CheckedSum(total, ReadDecimal(amount->value, kMoneyDecimals, kMostKopecks).value);
    // A sum that CheckedSum cannot give also ends in no total.
    if (!sum) return std::nullopt;
    total = *sum;
  }
  return total;
}

// The plural only adds an s, so the noun must form it that way: "1 position", "0 positions".
std::string Counted(size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Falls back in steps: the label from the table, then the raw value after OperationType when no
// row matches, then a note that the attribute is missing. A missing Parameters element reads the
// same as a missing attribute.
std::string OperationSummary(const ComparedElement& root) {
  const ComparedElement* parameters = ChildNamed(root, "Parameters");
  const ComparedAttribute* operation =
      parameters == nullptr ? nullptr : AttributeOf(*parameters, "OperationType");
  if (operation == nullptr) return "no OperationType";
  const Labelled* label = FindRow(kOperations, std::optional<std::string>(operation->value));
  return label != nullptr ? std::string(label->label)
                          : "OperationType " + ShownText(Shown(operation));
}

// Where two texts first differ, and a little of each from there: what a reader needs to
// find the change in two documents that are not XML.
constexpr size_t kExcerptCharacters = 40;

std::string Excerpt(std::string_view text) {
  // The limit is in characters but the cut is in bytes, so the offset is converted first and no
  // UTF-8 character is split. The ellipsis appears only when something was left out.
  const size_t end = CodePointOffset(text, kExcerptCharacters);
  return std::string(text.substr(0, end)) + (end < text.size() ? "…" : "");
}

// UTF-8 continuation bytes have the top bits 10: 0x91 masked with 0xC0 gives 0x80, while the lead
// byte 0xD0 gives 0xC0.
bool ContinuesACharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The texts must differ. If they were equal, the scan would stop at the end of both and there
// would be no byte at that index to look at.
void CompareTexts(std::string_view expected, std::string_view actual, Differences& out) {
  // The scan goes byte by byte, so it can stop inside a character. "А" (D0 90) and "Б" (D0 91)
  // part at byte 1; stepping back to 0 lets both excerpts begin with a whole letter. The side that
  // still has a byte there is the one examined, as the other may have ended.
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // Back to the start of the character in which they differ: both sides share its start.
  const std::string_view longer = at < expected.size() ? expected : actual;
  while (at > 0 && ContinuesACharacter(longer[at])) --at;
  // This prefix is common to both texts, so one line and column hold for both.
  const std::string_view before = expected.substr(0, at);
  const size_t lineEnd = before.rfind('\n');
  const size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const size_t column = 1 + CodePointCount(before.substr(lineStart));
  // Both excerpts are quoted values, so a text that simply ended shows as empty quotes, not as
  // absent.
  Changed({}, "text at line " + std::to_string(line) + ", column " + std::to_string(column),
          {Excerpt(expected.substr(at)), true, {}}, {Excerpt(actual.substr(at)), true, {}}, out);
}

}  // namespace

std::vector<Difference> CompareDocuments(const ComparedDocument& expected,
                                         const ComparedDocument& actual) {
  Differences out;
  // Neither side can be walked as elements, so the raw texts decide, and equal texts mean no
  // difference. The inequality test also meets what CompareTexts requires.
  if (!expected.problem.empty() && !actual.problem.empty()) {
    if (expected.text != actual.text) CompareTexts(expected.text, actual.text, out);
    return out;
  }
  // With a problem on one side only there is no tree to set against the other, so the summaries
  // are contrasted as one difference of the whole document.
  if (!expected.problem.empty() || !actual.problem.empty()) {
    Changed({}, "document", Plain(DocumentSummary(expected)), Plain(DocumentSummary(actual)), out);
    return out;
  }
  // Under different roots nearly everything would differ, so the names alone are told and the walk
  // is skipped.
  if (expected.root.name != actual.root.name) {
    Changed({}, "root", Plain("<" + expected.root.name + ">"), Plain("<" + actual.root.name + ">"),
            out);
    return out;
  }
  CompareElements(expected.root, actual.root, {}, out);
  return out;
}

std::string DocumentSummary(const ComparedDocument& document) {
  // A problem quotes the document: shown as every view shows a document's text.
  if (!document.problem.empty()) return VisibleText(document.problem);
  // Only direct children of Positions are counted. Without a Positions element both counts stay at
  // zero.
  std::vector<const ComparedElement*> positions;
  size_t lines = 0;
  if (const ComparedElement* items = ChildNamed(document.root, kPositions)) {
    for (const ComparedElement& item : items->children) {
      if (item.name == kFiscalString) positions.push_back(&item);
      // The comparison adds 1 for a text line and 0 otherwise.
      lines += item.name == kTextString;
    }
  }
  // Text documents stop here, before an operation or a total is looked for.
  if (document.kind == DocumentKind::kText) return "text, " + Counted(lines, "line");
  const std::optional<int64_t> total = TotalOf(positions);
  return std::string(document.kind == DocumentKind::kCorrection ? "ЧЕК КОРРЕКЦИИ, " : "") +
         OperationSummary(document.root) + ", " + Counted(positions.size(), "position") +
         ", ИТОГ " + (total ? GroupedMoney(*total) : std::string("?"));
}

namespace {

// A correction is called a receipt too; only the text kind gets the other word.
std::string Noun(DocumentKind kind) { return kind == DocumentKind::kText ? "document" : "receipt"; }

// The document on one side: "EXPECTED receipt 4 (record 7)".
std::string OnSide(std::string_view side, const DocumentPair& pair, size_t number,
                   const std::string& place) {
  return std::string(side) + " " + Noun(pair.kind) + " " + std::to_string(number) + " (" +
         place + ")";
}

// The documents a line is of, each number with the side it counts on.
std::string Documents(const DocumentPair& pair) {
  // A number of 0 means that side has no such document, so only the other is named. At least one
  // number must be nonzero.
  if (pair.actualNumber == 0) return OnSide("EXPECTED", pair, pair.expectedNumber, pair.expected);
  if (pair.expectedNumber == 0) return OnSide("ACTUAL", pair, pair.actualNumber, pair.actual);
  // When the numbers differ, each is said with its own side, as in "EXPECTED receipt 4 (record 7)
  // and ACTUAL receipt 5 (record 8)"; a single number would be ambiguous.
  if (pair.expectedNumber != pair.actualNumber) {
    return OnSide("EXPECTED", pair, pair.expectedNumber, pair.expected) + " and " +
           OnSide("ACTUAL", pair, pair.actualNumber, pair.actual);
  }
  // The numbers agree from here on, so the number is said once, and the place too if it is the
  // same on both sides.
  const std::string places = pair.expected == pair.actual
                                 ? pair.expected + " on both sides"
                                 : "EXPECTED " + pair.expected + ", ACTUAL " + pair.actual;
  return Noun(pair.kind) + " " + std::to_string(pair.expectedNumber) + " (" + places + ")";
}

// These words go into the JSON as well as the text line, so altering one also changes what scripts
// read.
std::string_view ChangeWord(Difference::Change change) {
  switch (change) {
    case Difference::Change::kAdded:
      return "added";
    case Difference::Change::kRemoved:
      return "removed";
    case Difference::Change::kChanged:
      break;
  }
  return "changed";
}

std::string JsonOrNull(const std::optional<std::string>& text) {
  return text ? JsonString(*text) : "null";
}

// Turns the empty string that stands for "none" in the structs into a JSON null. It is not applied
// to from and to, where an empty attribute value must stay distinct from an absent one.
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

namespace {

// Where two quoted values part, by code point, when a person could not see it.
std::string LookAlikeNote(const Difference& difference) {
  // A quoted value is always set in this code, so this test also guards the two dereferences
  // below. Numbers, values with words and absent values get no note.
  if (!difference.from.quoted || !difference.to.quoted) return {};
  const std::string change = LookAlikeChange(*difference.from.value, *difference.to.value);
  return change.empty() ? change : " (" + change + ")";
}

std::string Line(const DocumentPair& pair, const Difference& difference) {
  std::string where = Documents(pair);
  if (!difference.where.empty()) where += ", " + difference.where;
  // An added or removed element has no from and to, so its line ends with the summary instead of
  // an arrow.
  if (difference.change != Difference::Change::kChanged) {
    return where + " " + std::string(ChangeWord(difference.change)) + ": " + difference.summary;
  }
  return where + ", " + difference.attribute + ": " + ShownText(difference.from) + " → " +
         ShownText(difference.to) + LookAlikeNote(difference);
}

// Document numbers start at 1, which leaves 0 free to mean that the side lacks the document.
std::string NumberOrNull(size_t number) { return number == 0 ? "null" : std::to_string(number); }

}  // namespace

// The whole line made safe at once: values, names of elements and files alike.
std::string DifferenceLine(const DocumentPair& pair, const Difference& difference) {
  return VisibleText(Line(pair, difference));
}

std::string DifferenceJson(const DocumentPair& pair, const Difference& difference) {
  // Separates the two shapes of difference: from and to are written only for a change and are null
  // otherwise, while the keys stay the same.
  const bool changed = difference.change == Difference::Change::kChanged;
  // Values go out without the quotes, words or look-alike note of the text line. The receipt
  // number is the expected one, falling back to the actual one when the expected side has none.
  return "{\"change\":" + JsonString(ChangeWord(difference.change)) +
         ",\"receipt\":" + std::to_string(pair.expectedNumber != 0 ? pair.expectedNumber
                                                                : pair.actualNumber) +
         ",\"expected_receipt\":" + NumberOrNull(pair.expectedNumber) +
         ",\"actual_receipt\":" + NumberOrNull(pair.actualNumber) +
         ",\"kind\":" + JsonString(JsonKindName(pair.kind)) +
         ",\"expected\":" + JsonOrNull(Given(pair.expected)) +
         ",\"actual\":" + JsonOrNull(Given(pair.actual)) +
         ",\"where\":" + JsonOrNull(Given(difference.where)) +
         ",\"attribute\":" + JsonOrNull(Given(difference.attribute)) +
         ",\"from\":" + JsonOrNull(changed ? difference.from.value : std::nullopt) +
         ",\"to\":" + JsonOrNull(changed ? difference.to.value : std::nullopt) +
         ",\"summary\":" + JsonOrNull(Given(difference.summary)) + "}";
}

}  // namespace orvane::host
