#include "host/logs/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace orvane::host {
namespace {

constexpr std::string_view kPredefinedEntities[] = {"amp", "lt", "gt", "quot", "apos"};
// Enough significant digits for any code point; more could only overflow on the way to being
// refused. Leading zeros do not count: XML allows any number of them.
constexpr size_t kMostReferenceDigits = 8;

// Where and why reading stopped; caught once, at the top.
struct Malformed {
  size_t at;
  std::string why;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Any byte of a multi-byte UTF-8 sequence counts as a name character: the letters of other
// scripts all live there, and the rest is rare enough in a name to let pass.
bool IsNameStart(char c) {
  return IsAsciiLetter(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameCharacter(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

bool IsXmlCharacter(uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

class Reader {
 public:
  explicit Reader(std::string_view document) : document_(document) {}

  std::vector<XmlPiece> ReadDocument() {
    RefuseControlCharacters();
    ReservePieces();
    if (LookingAtDeclaration()) ReadDeclaration();
    ReadMiscellany();
    if (LookingAt("<!DOCTYPE")) Fail("a document type declaration is not read");
    if (!LookingAt("<") || LookingAt("<!") || LookingAt("<?")) Fail("no root element");
    ReadElement();
    ReadMiscellany();
    if (at_ < document_.size()) Fail("something after the root element");
    return std::move(pieces_);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw Malformed{at_, why}; }

  // Byte by byte, so that a mismatch, the common answer, ends at the first.
  bool LookingAt(std::string_view text) const {
    if (document_.size() - at_ < text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (document_[at_ + i] != text[i]) return false;
    }
    return true;
  }
  char Next() const { return at_ < document_.size() ? document_[at_] : '\0'; }

  void Expect(std::string_view text) {
    if (!LookingAt(text)) Fail("expected '" + std::string(text) + "'");
    at_ += text.size();
  }

  bool SkipSpace() {
    const size_t start = at_;
    while (at_ < document_.size() && IsSpace(document_[at_])) ++at_;
    return at_ > start;
  }

  // Adds a piece as written from `start` up to where reading has come.
  void AddWritten(XmlPiece::Kind kind, size_t start) {
    pieces_.push_back({kind, {}, {}, std::string(document_.substr(start, at_ - start))});
  }

  // Adds a piece written from `start` up to and including `end`, which must follow.
  void AddThrough(XmlPiece::Kind kind, size_t start, std::string_view end, const char* missing) {
    const size_t found = document_.find(end, at_);
    if (found == std::string_view::npos) Fail(missing);
    at_ = found + end.size();
    AddWritten(kind, start);
  }

  void RefuseControlCharacters() {
    for (at_ = 0; at_ < document_.size(); ++at_) {
      const auto byte = static_cast<unsigned char>(document_[at_]);
      if (byte < 0x20 && !IsSpace(document_[at_])) Fail("a control character");
    }
    at_ = 0;
  }

  // Room for the pieces at once: each '<' starts one, and text may follow each; a large
  // document's pieces grow as they come, so that markup alone never reserves much memory.
  void ReservePieces() {
    constexpr size_t kMostReserved = 4096;
    const auto markup = static_cast<size_t>(std::count(document_.begin(), document_.end(), '<'));
    pieces_.reserve(std::min(2 * markup + 1, kMostReserved));
  }

  // A name as the document writes it: the view lives as long as the document.
  std::string_view ReadName() {
    const size_t start = at_;
    if (!IsNameStart(Next())) Fail("expected a name");
    while (at_ < document_.size() && IsNameCharacter(document_[at_])) ++at_;
    return document_.substr(start, at_ - start);
  }

  // &name; of the five predefined entities, &#digits; or &#xhex; of a character XML allows.
  void ReadReference() {
    Expect("&");
    if (Next() != '#') {
      const std::string_view name = ReadName();
      if (std::find(std::begin(kPredefinedEntities), std::end(kPredefinedEntities), name) ==
          std::end(kPredefinedEntities)) {
        Fail("the entity &" + std::string(name) + "; is not defined");
      }
      Expect(";");
      return;
    }
    ++at_;
    const bool hex = Next() == 'x';
    if (hex) ++at_;
    uint32_t code = 0;
    size_t digits = 0;
    size_t significant = 0;
    for (; hex ? IsHexDigit(Next()) : IsDigit(Next()); ++at_, ++digits) {
      const char c = Next();
      const uint32_t value = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
      if (code == 0 && value == 0) continue;
      if (++significant > kMostReferenceDigits) Fail("a character reference too long");
      code = code * (hex ? 16 : 10) + value;
    }
    if (digits == 0) Fail("a character reference without digits");
    if (!IsXmlCharacter(code)) Fail("a reference to a character XML does not allow");
    Expect(";");
  }

  // Character data up to the next markup; `&` only as a reference.
  void ReadText() {
    const size_t start = at_;
    while (at_ < document_.size() && Next() != '<') {
      if (Next() == '&') {
        ReadReference();
      } else if (LookingAt("]]>")) {
        Fail("']]>' in text");
      } else {
        ++at_;
      }
    }
    AddWritten(XmlPiece::Kind::kText, start);
  }

  // The value with its quotes, as written.
  std::string_view ReadAttributeValue() {
    const char quote = Next();
    if (quote != '"' && quote != '\'') Fail("expected a quoted value");
    const size_t start = at_++;
    while (Next() != quote) {
      if (at_ >= document_.size()) Fail("the document ends inside a value");
      if (Next() == '<') Fail("'<' in a value");
      if (Next() == '&') {
        ReadReference();
      } else {
        ++at_;
      }
    }
    ++at_;
    return document_.substr(start, at_ - start);
  }

  // name="value" pairs up to `close`, each name once, with space before each; `names` in
  // their order. One vector of each, kept from tag to tag, holds them while the tag is read,
  // so that a tag costs one allocation for its attributes, and one for each long attribute.
  std::vector<std::string> ReadAttributes(std::vector<std::string_view>& names,
                                          std::string_view close) {
    names.clear();
    attributes_.clear();
    while (true) {
      const bool spaced = SkipSpace();
      if (at_ >= document_.size()) Fail("the document ends inside a tag");
      if (LookingAt(close) || LookingAt("/>") || LookingAt(">")) break;
      if (!spaced) Fail("expected a space before an attribute");
      const std::string_view name = ReadName();
      SkipSpace();
      Expect("=");
      SkipSpace();
      const std::string_view value = ReadAttributeValue();
      std::string attribute;
      attribute.reserve(name.size() + 1 + value.size());
      attribute.append(name).append(1, '=').append(value);
      attributes_.push_back(std::move(attribute));
      names.push_back(name);
    }
    RefuseRepeatedName(names);
    return {std::make_move_iterator(attributes_.begin()),
            std::make_move_iterator(attributes_.end())};
  }

  // A tag's attribute names sorted, when it has more than a few: a tag of thousands of
  // attributes is checked as fast as a short one, and a short one without an allocation.
  void RefuseRepeatedName(const std::vector<std::string_view>& names) const {
    constexpr size_t kComparedInPairs = 16;
    std::optional<std::string_view> repeated;
    if (names.size() <= kComparedInPairs) {
      for (auto name = names.begin(); name != names.end() && !repeated; ++name) {
        if (std::find(names.begin(), name, *name) != name) repeated = *name;
      }
    } else {
      std::vector<std::string_view> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
      if (twice != sorted.end()) repeated = *twice;
    }
    if (repeated) Fail("the attribute " + std::string(*repeated) + " is given twice");
  }

  // "<?xml" followed by a space or the end of the declaration; "<?xml-stylesheet" is an
  // instruction.
  bool LookingAtDeclaration() const {
    constexpr std::string_view kOpening = "<?xml";
    if (!LookingAt(kOpening)) return false;
    const size_t after = at_ + kOpening.size();
    return after < document_.size() && (IsSpace(document_[after]) || document_[after] == '?');
  }

  // <?xml version="..." [encoding="..."] [standalone="..."]?>, only at the very start.
  void ReadDeclaration() {
    const size_t start = at_;
    Expect("<?xml");
    std::vector<std::string_view> names;
    ReadAttributes(names, "?>");
    Expect("?>");
    static const std::vector<std::string> kOrder = {"version", "encoding", "standalone"};
    if (names.empty() || names.front() != "version") {
      at_ = start;
      Fail("an XML declaration without its version first");
    }
    auto next = kOrder.begin();
    for (const std::string_view name : names) {
      next = std::find(next, kOrder.end(), name);
      if (next == kOrder.end()) {
        at_ = start;
        Fail("an XML declaration with " + std::string(name) + " out of place");
      }
    }
    AddWritten(XmlPiece::Kind::kDeclaration, start);
  }

  void ReadInstruction() {
    const size_t start = at_;
    Expect("<?");
    const std::string_view target = ReadName();
    if (EqualsIgnoringCase(target, "xml")) Fail("an XML declaration that is not at the start");
    if (!LookingAt("?>") && !SkipSpace()) Fail("expected a space after the instruction's name");
    AddThrough(XmlPiece::Kind::kInstruction, start, "?>", "an unfinished processing instruction");
  }

  void ReadComment() {
    const size_t start = at_;
    Expect("<!--");
    const size_t dashes = document_.find("--", at_);
    if (dashes == std::string_view::npos) Fail("an unfinished comment");
    at_ = dashes;
    if (!LookingAt("-->")) Fail("'--' inside a comment");
    at_ += 3;
    AddWritten(XmlPiece::Kind::kComment, start);
  }

  void ReadCData() {
    const size_t start = at_;
    Expect("<![CDATA[");
    AddThrough(XmlPiece::Kind::kCData, start, "]]>", "an unfinished CDATA section");
  }

  // Space, comments and processing instructions, as allowed around the root element.
  void ReadMiscellany() {
    while (true) {
      SkipSpace();
      if (LookingAt("<!--")) {
        ReadComment();
      } else if (LookingAt("<?")) {
        ReadInstruction();
      } else {
        return;
      }
    }
  }

  // A start or empty-element tag; its name is pushed on `open` when content follows.
  void ReadTag(std::vector<std::string_view>& open) {
    Expect("<");
    const std::string_view name = ReadName();
    XmlPiece piece{XmlPiece::Kind::kStartTag, std::string(name), {}, {}};
    piece.attributes = ReadAttributes(names_, ">");
    if (LookingAt("/>")) {
      at_ += 2;
      piece.kind = XmlPiece::Kind::kEmptyTag;
    } else {
      Expect(">");
      open.push_back(name);
    }
    pieces_.push_back(std::move(piece));
  }

  void ReadEndTag(std::vector<std::string_view>& open) {
    const size_t start = at_;
    Expect("</");
    const std::string_view name = ReadName();
    SkipSpace();
    Expect(">");
    if (name != open.back()) {
      at_ = start;
      Fail("</" + std::string(name) + "> closes <" + std::string(open.back()) + ">");
    }
    open.pop_back();
    pieces_.push_back({XmlPiece::Kind::kEndTag, std::string(name), {}, {}});
  }

  // The root element and everything in it, with a stack of the open elements' names.
  void ReadElement() {
    std::vector<std::string_view> open;
    ReadTag(open);
    while (!open.empty()) {
      if (at_ >= document_.size()) {
        Fail("the document ends inside <" + std::string(open.back()) + ">");
      }
      if (LookingAt("</")) {
        ReadEndTag(open);
      } else if (LookingAt("<!--")) {
        ReadComment();
      } else if (LookingAt("<![CDATA[")) {
        ReadCData();
      } else if (LookingAt("<!")) {
        Fail("markup that is neither a comment nor CDATA");
      } else if (LookingAt("<?")) {
        ReadInstruction();
      } else if (LookingAt("<")) {
        ReadTag(open);
      } else {
        ReadText();
      }
    }
  }

  std::string_view document_;
  size_t at_ = 0;
  std::vector<XmlPiece> pieces_;
  std::vector<std::string_view> names_;   // a tag's attribute names, while it is read
  std::vector<std::string> attributes_;  // and its attributes
};

// "line L, column C" of a byte offset, counting characters, not bytes.
std::string Position(std::string_view document, size_t at) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < at && i < document.size(); ++i) {
    if (document[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(document[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

XmlReading ReadXml(std::string_view document) {
  try {
    return {Reader(document).ReadDocument(), {}};
  } catch (const Malformed& malformed) {
    return {{}, malformed.why + " at " + Position(document, malformed.at)};
  }
}

}  // namespace orvane::host
