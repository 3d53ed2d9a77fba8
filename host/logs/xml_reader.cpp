#include "host/logs/xml_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "host/logs/xml_encoding.h"
#include "unicode/utf.h"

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

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool IsSpaceControl(char c) { return c != ' ' && IsSpace(c); }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The ASCII name characters; a name's characters beyond ASCII are told by their code points.
constexpr bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || c == ':'; }
constexpr bool IsNameCharacter(char c) {
  return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.';
}
constexpr bool IsBeyondAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

struct CodeRange {
  char32_t first, last;
};

// The characters beyond ASCII that may start a name, and those that may only follow its start,
// as XML 1.0 (fifth edition) lists them.
constexpr CodeRange kNameStartRanges[] = {
    {0xC0, 0xD6},       {0xD8, 0xF6},       {0xF8, 0x2FF},     {0x370, 0x37D},
    {0x37F, 0x1FFF},    {0x200C, 0x200D},   {0x2070, 0x218F},  {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF},   {0xF900, 0xFDCF},   {0xFDF0, 0xFFFD},  {0x10000, 0xEFFFF},
};
constexpr CodeRange kNameFollowingRanges[] = {{0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};

template <size_t N>
bool InRanges(char32_t code, const CodeRange (&ranges)[N]) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [code](const CodeRange& r) { return code >= r.first && code <= r.last; });
}

// What a byte may be, looked up once for each byte read rather than compared kind by kind.
// Each class but the first is the bytes that end a run: every run is read up to one of them.
enum ByteClass : uint8_t {
  kNameStartByte = 1,  // of ASCII
  kEndsName = 2,       // a byte beyond ASCII too, whose character is then looked at
  kEndsSpace = 4,
  kEndsText = 8,             // '<', '&' and the ']' that may start "]]>"
  // What ends a run of a value read as written: its quote, '<', '&', and the tab, line feed
  // and carriage return that an application reads as a space.
  kEndsDoubleQuoted = 16,
  kEndsSingleQuoted = 32,
};

constexpr std::array<uint8_t, 256> ClassesOfBytes() {
  std::array<uint8_t, 256> classes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool markup = c == '<' || c == '&';
    const bool valueSpace = c == '\t' || c == '\n' || c == '\r';
    const bool endsValue = markup || valueSpace;
    classes[byte] = static_cast<uint8_t>((IsNameStart(c) ? kNameStartByte : 0) |
                                         (IsNameCharacter(c) ? 0 : kEndsName) |
                                         (IsSpace(c) ? 0 : kEndsSpace) |
                                         (markup || c == ']' ? kEndsText : 0) |
                                         (endsValue || c == '"' ? kEndsDoubleQuoted : 0) |
                                         (endsValue || c == '\'' ? kEndsSingleQuoted : 0));
  }
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = ClassesOfBytes();

bool Is(char c, ByteClass byteClass) {
  return (kByteClasses[static_cast<unsigned char>(c)] & byteClass) != 0;
}

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

uint64_t EightBytes(const char* bytes) {
  uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  return eight;
}

// Not zero when one of the eight bytes at `bytes` is below a space: a borrow may mark a byte
// after the first such one too, so this tells only whether there is one.
uint64_t BelowSpace(const char* bytes) {
  const uint64_t eight = EightBytes(bytes);
  return (eight - 0x20 * kEachByte) & ~eight & kHighBits;
}

// The high bit of each of the eight bytes at `bytes` that is a control character (below a
// space, other than a tab, line feed or carriage return), and of no other: each byte is
// worked on in its low seven bits, where nothing carries into the next.
uint64_t ControlCharacters(const char* bytes) {
  const uint64_t eight = EightBytes(bytes);
  const uint64_t low = eight & ~kHighBits;
  const auto equal = [low](char c) {
    return ~((low ^ (static_cast<uint64_t>(c) * kEachByte)) + ~kHighBits) & kHighBits;
  };
  const uint64_t belowSpace = ~(low + (0x80 - 0x20) * kEachByte) & ~eight & kHighBits;
  return belowSpace & ~(equal('\t') | equal('\n') | equal('\r'));
}

bool IsXmlCharacter(uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

// A name or value of the document in a message: whole when short and without a tab, line
// feed or carriage return, else its start and an ellipsis, so that a message about a name of
// millions of bytes, or a value run on past its line, stays one line.
std::string Cut(std::string_view text) {
  constexpr size_t kLongestShown = 64;
  const size_t lineEnd = std::find_if(text.begin(), text.end(), IsSpaceControl) - text.begin();
  if (text.size() <= kLongestShown && lineEnd == text.size()) return std::string(text);
  size_t cut = std::min(kLongestShown, lineEnd);
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

std::string Quoted(std::string_view text) { return "\"" + Cut(text) + "\""; }

// The names of the open elements, each followed by a '>', which no name holds: a document
// nested a million deep keeps a few bytes for each level, not a string or a view.
class OpenElements {
 public:
  void Push(std::string_view name) {
    names_.append(name).push_back('>');
    ++depth_;
  }
  // Whether the innermost is named `name`: the list ends with it, and it starts the list or
  // follows a '>'. Looked at from the end, so that it costs the name's length.
  bool InnermostIs(std::string_view name) const {
    if (names_.size() <= name.size()) return false;
    const size_t start = names_.size() - 1 - name.size();
    return (start == 0 || names_[start - 1] == '>') &&
           std::string_view(names_).substr(start, name.size()) == name;
  }
  // Closes the innermost, which InnermostIs(name).
  void Pop(std::string_view name) {
    names_.resize(names_.size() - name.size() - 1);
    --depth_;
  }
  std::string_view Innermost() const {
    const std::string_view before = std::string_view(names_).substr(0, names_.size() - 1);
    const size_t separator = before.rfind('>');
    return before.substr(separator == std::string_view::npos ? 0 : separator + 1);
  }
  size_t depth() const { return depth_; }
  bool empty() const { return depth_ == 0; }

 private:
  std::string names_;
  size_t depth_ = 0;
};

// A tag of this many attributes or fewer has its names compared in pairs; one of more has
// them sorted.
constexpr size_t kComparedInPairs = 16;

// One of 64 bits for a name, from its length and its first and last bytes: two names on
// different bits differ.
uint64_t NameBit(std::string_view name) {
  const uint32_t key = static_cast<uint32_t>(name.size()) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(name.front())) << 8 |
                       static_cast<unsigned char>(name.back());
  constexpr uint32_t kMixing = 0x9E3779B1;  // spreads the key over the top bits
  return uint64_t{1} << ((key * kMixing) >> 26);
}

class Reader {
 public:
  // Room for the attributes of most tags from the start, so that they are not moved as the
  // first tags with more come.
  Reader(std::string_view document, const XmlPieceTaker& take)
      : document_(document), take_(take) {
    constexpr size_t kUsualMostAttributes = 16;
    attributes_.reserve(kUsualMostAttributes);
  }

  void ReadDocument() {
    // a place in the document is kept in 31 bits (XmlAttributeSpan)
    if (document_.size() >= XmlAttributeSpan::kNotAsWritten) Fail("a document of 2 GiB or more");
    RefuseControlCharacters();
    RefuseNonCharacters();
    if (LookingAtDeclaration()) ReadDeclaration();
    ReadMiscellany();
    if (LookingAt("<!DOCTYPE")) {
      ReadDocumentType();
      ReadMiscellany();
    }
    if (!LookingAt("<") || LookingAt("<!") || LookingAt("<?")) Fail("no root element");
    ReadElement();
    ReadMiscellany();
    if (at_ < document_.size()) Fail("something after the root element");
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
    if (!IsSpace(Next())) return false;  // as before most names, '=' and values
    const size_t start = at_;
    SkipTo(kEndsSpace);
    return at_ > start;
  }

  // Moves on to the next byte of the class, or to the end. Where eight bytes are left, they
  // are looked at without a check of the end for each: the runs are mostly names and values
  // of a few bytes to a few dozen. The place is counted in a local: a byte of the document
  // written through could be the member.
  void SkipTo(ByteClass stops) {
    constexpr size_t kUnchecked = 8;
    const char* const bytes = document_.data();
    const size_t size = document_.size();
    size_t at = at_;
    for (; size - at >= kUnchecked; at += kUnchecked) {
      for (size_t i = 0; i < kUnchecked; ++i) {
        if (Is(bytes[at + i], stops)) {
          at_ = at + i;
          return;
        }
      }
    }
    while (at < size && !Is(bytes[at], stops)) ++at;
    at_ = at;
  }

  // Hands over a piece written from `start` up to where reading has come.
  void Take(XmlPiece::Kind kind, size_t start) {
    XmlPiece piece{kind, open_.depth(), {}, {}, document_.substr(start, at_ - start)};
    take_(piece);
  }

  // Hands over a piece written from `start` up to and including `end`, which must follow.
  void TakeThrough(XmlPiece::Kind kind, size_t start, std::string_view end, const char* missing) {
    const size_t found = document_.find(end, at_);
    if (found == std::string_view::npos) Fail(missing);
    at_ = found + end.size();
    Take(kind, start);
  }

  // Eight bytes at a time. A word with a byte below a space, as the line ends put in most
  // lines, is looked at once more for a control character, and only a word with one, or the
  // last few bytes, byte by byte.
  void RefuseControlCharacters() {
    const char* const bytes = document_.data();
    const size_t size = document_.size();
    size_t at = 0;
    for (; size - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
      if (BelowSpace(bytes + at) != 0 && ControlCharacters(bytes + at) != 0) break;
    }
    for (; at < size; ++at) {
      if (static_cast<unsigned char>(bytes[at]) < 0x20 && !IsSpace(bytes[at])) {
        at_ = at;
        Fail("a control character");
      }
    }
  }

  // U+FFFE and U+FFFF, which XML does not allow either: their UTF-8 starts with EF, a byte
  // that Cyrillic and Latin text never holds, so that looking for it costs little.
  void RefuseNonCharacters() {
    for (size_t at = document_.find('\xEF'); at != std::string_view::npos;
         at = document_.find('\xEF', at + 1)) {
      const std::string_view rest = document_.substr(at + 1, 2);
      if (rest == "\xBF\xBE" || rest == "\xBF\xBF") {
        at_ = at;
        Fail(CharacterAt(at) + ", a character XML does not allow");
      }
    }
  }

  // <!DOCTYPE name>, which declares nothing. One with an internal subset is refused: its
  // declarations could define entities, whose expansion has no bound but the memory. One
  // naming an external DTD is refused too: what it declares is not fetched, so the entities
  // the document may use could not be known.
  void ReadDocumentType() {
    const size_t start = at_;
    Expect("<!DOCTYPE");
    if (!SkipSpace()) Fail("expected a space after <!DOCTYPE");
    const std::string_view name = ReadName();
    SkipSpace();
    const std::string found = "a document type declaration <!DOCTYPE " + Cut(name);
    if (Next() == '[') {
      Fail(found + " [...]> with an internal subset is not read: its declarations could "
           "define entities, and no document for a register needs one");
    }
    if (LookingAt("SYSTEM") || LookingAt("PUBLIC")) {
      Fail(found + " " + std::string(document_.substr(at_, 6)) + " ...> naming an external "
           "DTD is not read: the DTD is not fetched, so the entities it declares are unknown");
    }
    Expect(">");
    Take(XmlPiece::Kind::kDocumentType, start);
  }

  // A name as the document writes it: the view lives as long as the document. Its runs of
  // ASCII are skipped whole; a character beyond ASCII is decoded and looked up on its own.
  std::string_view ReadName() {
    const size_t start = at_;
    if (Is(Next(), kNameStartByte)) {
      ++at_;
      SkipTo(kEndsName);
      if (!IsBeyondAscii(Next())) return document_.substr(start, at_ - start);
    }
    at_ = start;
    return ReadNameBeyondAscii();
  }

  // A name with characters beyond ASCII, read from its start; kept out of line, so that the
  // usual name's reading stays small enough to be inlined where it is read.
  [[gnu::noinline]] std::string_view ReadNameBeyondAscii() {
    const size_t start = at_;
    if (Is(Next(), kNameStartByte)) {
      ++at_;
    } else if (!IsBeyondAscii(Next()) || !SkipNameCharacter(true)) {
      Fail("expected a name");
    }
    do {
      SkipTo(kEndsName);
    } while (IsBeyondAscii(Next()) && SkipNameCharacter(false));
    // Nothing beyond ASCII may follow a name: what it stopped at is the fault.
    if (IsBeyondAscii(Next())) Fail(CharacterAt(at_) + " is not a character of a name");
    return document_.substr(start, at_ - start);
  }

  // Moves past the character beyond ASCII at the place when it may stand in a name there.
  bool SkipNameCharacter(bool first) {
    size_t length = 0;
    const std::optional<char32_t> code = Utf8CodePointAt(document_, at_, length);
    if (!code) return false;
    if (!InRanges(*code, kNameStartRanges) && (first || !InRanges(*code, kNameFollowingRanges))) {
      return false;
    }
    at_ += length;
    return true;
  }

  // "U+00AB" for the character at `at`, or "the byte 0xAB" where no character starts there.
  std::string CharacterAt(size_t at) const {
    size_t length = 0;
    const std::optional<char32_t> code = Utf8CodePointAt(document_, at, length);
    char text[16];
    if (code) {
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(*code));
    } else {
      std::snprintf(text, sizeof text, "the byte 0x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(document_[at])));
    }
    return text;
  }

  // &name; of the five predefined entities, &#digits; or &#xhex; of a character XML allows.
  void ReadReference() {
    Expect("&");
    if (Next() != '#') {
      const std::string_view name = ReadName();
      if (std::find(std::begin(kPredefinedEntities), std::end(kPredefinedEntities), name) ==
          std::end(kPredefinedEntities)) {
        Fail("the entity &" + Cut(name) + "; is not defined");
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
    while (true) {
      SkipTo(kEndsText);
      if (at_ == document_.size() || Next() == '<') break;
      if (Next() == '&') {
        ReadReference();
      } else if (LookingAt("]]>")) {
        Fail("']]>' in text");
      } else {
        ++at_;
      }
    }
    Take(XmlPiece::Kind::kText, start);
  }

  // The value with its quotes, as written, and whether it reads as written.
  XmlAttributeSpan ReadAttributeValue(std::string_view name) {
    const char quote = Next();
    if (quote != '"' && quote != '\'') Fail("expected a quoted value");
    const size_t start = at_++;
    bool asWritten = true;
    while (true) {
      SkipTo(quote == '"' ? kEndsDoubleQuoted : kEndsSingleQuoted);
      if (at_ >= document_.size()) Fail("the document ends inside a value");
      if (Next() == quote) break;
      if (Next() == '<') Fail("'<' in a value");
      asWritten = false;
      if (Next() == '&') {
        ReadReference();
      } else {
        ++at_;
      }
    }
    ++at_;
    const uint32_t notAsWritten = asWritten ? 0 : XmlAttributeSpan::kNotAsWritten;
    return {Offset(name.data()), static_cast<uint32_t>(name.size()), static_cast<uint32_t>(start),
            static_cast<uint32_t>(at_ - start) | notAsWritten};
  }

  uint32_t Offset(const char* in) const { return static_cast<uint32_t>(in - document_.data()); }
  std::string_view NameOf(const XmlAttributeSpan& span) const {
    return document_.substr(span.nameAt, span.nameSize);
  }

  // name="value" pairs up to `close`, each name once, with space before each, into
  // `attributes_`, which is kept from tag to tag.
  XmlAttributes ReadAttributes(std::string_view close) {
    attributes_.clear();
    uint64_t nameBits = 0;
    bool mayRepeat = false;
    while (true) {
      const bool spaced = SkipSpace();
      if (at_ >= document_.size()) Fail("the document ends inside a tag");
      const char next = Next();
      if (next == '>' || (next == '/' && LookingAt("/>")) ||
          (next == close.front() && LookingAt(close))) {
        break;
      }
      if (!spaced) Fail("expected a space before an attribute");
      const std::string_view name = ReadName();
      mayRepeat = mayRepeat || MayRepeat(name, nameBits);
      SkipSpace();
      Expect("=");
      SkipSpace();
      attributes_.push_back(ReadAttributeValue(name));
    }
    if (mayRepeat) RefuseRepeatedName();
    return {document_.data(), attributes_.data(), attributes_.size()};
  }

  // Whether `name` may be one the tag has given before it. `bits` holds the NameBit of each
  // name read: a name whose bit is new is surely new, and only where a bit repeats are names
  // compared, in a tag of few attributes; one of more is checked whole, its names sorted.
  bool MayRepeat(std::string_view name, uint64_t& bits) const {
    const uint64_t bit = NameBit(name);
    const bool seen = (bits & bit) != 0;
    bits |= bit;
    if (!seen) return false;
    if (attributes_.size() >= kComparedInPairs) return true;
    return std::any_of(attributes_.begin(), attributes_.end(),
                       [&](const XmlAttributeSpan& span) { return NameOf(span) == name; });
  }

  // A tag's attribute names sorted, when it has more than a few: a tag of thousands of
  // attributes is checked as fast as a short one, and a short one without an allocation.
  // What is sorted is each attribute's place in the tag, four bytes, not a view of its name.
  void RefuseRepeatedName() {
    std::optional<std::string_view> repeated;
    if (attributes_.size() <= kComparedInPairs) {
      for (auto one = attributes_.begin(); one != attributes_.end() && !repeated; ++one) {
        const auto same = [&](const XmlAttributeSpan& other) {
          return NameOf(other) == NameOf(*one);
        };
        if (std::find_if(attributes_.begin(), one, same) != one) repeated = NameOf(*one);
      }
    } else {
      sorted_.resize(attributes_.size());
      for (uint32_t place = 0; place < sorted_.size(); ++place) sorted_[place] = place;
      const auto nameAt = [this](uint32_t place) { return NameOf(attributes_[place]); };
      std::sort(sorted_.begin(), sorted_.end(),
                [&](uint32_t a, uint32_t b) { return nameAt(a) < nameAt(b); });
      const auto sameName = [&](uint32_t a, uint32_t b) { return nameAt(a) == nameAt(b); };
      const auto twice = std::adjacent_find(sorted_.begin(), sorted_.end(), sameName);
      if (twice != sorted_.end()) repeated = nameAt(*twice);
    }
    if (repeated) Fail("the attribute " + Cut(*repeated) + " is given twice");
  }

  // "<?xml" followed by a space or the end of the declaration; "<?xml-stylesheet" is an
  // instruction.
  bool LookingAtDeclaration() const {
    constexpr std::string_view kOpening = "<?xml";
    if (!LookingAt(kOpening)) return false;
    const size_t after = at_ + kOpening.size();
    return after < document_.size() && (IsSpace(document_[after]) || document_[after] == '?');
  }

  // <?xml version="1.N" [encoding="name"] [standalone="yes|no"]?>, only at the very start,
  // each pseudo-attribute in that order and with a value of its form.
  void ReadDeclaration() {
    const size_t start = at_;
    Expect("<?xml");
    if (!ReadPseudoAttribute("version", IsVersionNumber)) {
      Fail("an XML declaration without its version first");
    }
    ReadPseudoAttribute("encoding", IsEncodingName);
    ReadPseudoAttribute("standalone", [](std::string_view v) { return v == "yes" || v == "no"; });
    SkipSpace();
    if (Is(Next(), kNameStartByte)) {
      const size_t nameAt = at_;
      const std::string_view name = ReadName();
      at_ = nameAt;
      Fail("an XML declaration with " + Cut(name) + " out of place (after its version, only "
           "encoding and standalone, in that order)");
    }
    Expect("?>");
    Take(XmlPiece::Kind::kDeclaration, start);
  }

  // Space, `name`, '=' and a quoted value of the form `fits` tells, read when the name comes
  // next; false, with nothing read, when it does not. The value is taken literally: neither a
  // reference nor a space belongs in any of the forms.
  bool ReadPseudoAttribute(std::string_view name, bool (*fits)(std::string_view value)) {
    const size_t before = at_;
    if (!SkipSpace() || !LookingAt(name)) {
      at_ = before;
      return false;
    }
    at_ += name.size();
    SkipSpace();
    Expect("=");
    SkipSpace();
    const char quote = Next();
    if (quote != '"' && quote != '\'') Fail("expected a quoted value");
    const size_t valueAt = ++at_;
    const size_t end = document_.find(quote, at_);
    if (end == std::string_view::npos) Fail("the document ends inside a value");
    const std::string_view value = document_.substr(valueAt, end - valueAt);
    if (!fits(value)) {
      Fail("an XML declaration whose " + std::string(name) + " is " + Quoted(value) + ", " +
           std::string(FormOf(name)));
    }
    at_ = end + 1;
    return true;
  }

  static bool IsVersionNumber(std::string_view value) {
    return value.size() > 2 && value.substr(0, 2) == "1." &&
           std::all_of(value.begin() + 2, value.end(), IsDigit);
  }

  static bool IsEncodingName(std::string_view value) {
    return !value.empty() && IsAsciiLetter(value.front()) &&
           std::all_of(value.begin(), value.end(), [](char c) {
             return IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '_' || c == '-';
           });
  }

  static std::string_view FormOf(std::string_view pseudoAttribute) {
    if (pseudoAttribute == "version") return "not 1. and digits";
    if (pseudoAttribute == "encoding") return "not a letter and letters, digits, . _ or -";
    return "neither yes nor no";
  }

  void ReadInstruction() {
    const size_t start = at_;
    Expect("<?");
    const std::string_view target = ReadName();
    if (EqualsIgnoringCase(target, "xml")) Fail("an XML declaration that is not at the start");
    if (!LookingAt("?>") && !SkipSpace()) Fail("expected a space after the instruction's name");
    TakeThrough(XmlPiece::Kind::kInstruction, start, "?>", "an unfinished processing instruction");
  }

  void ReadComment() {
    const size_t start = at_;
    Expect("<!--");
    const size_t dashes = document_.find("--", at_);
    if (dashes == std::string_view::npos) Fail("an unfinished comment");
    at_ = dashes;
    if (!LookingAt("-->")) Fail("'--' inside a comment");
    at_ += 3;
    Take(XmlPiece::Kind::kComment, start);
  }

  void ReadCData() {
    const size_t start = at_;
    Expect("<![CDATA[");
    TakeThrough(XmlPiece::Kind::kCData, start, "]]>", "an unfinished CDATA section");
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

  // A start or empty-element tag; its element is open when content follows.
  void ReadTag() {
    const size_t start = at_;
    Expect("<");
    const std::string_view name = ReadName();
    XmlPiece piece{XmlPiece::Kind::kStartTag, open_.depth(), name, ReadAttributes(">"), {}};
    if (LookingAt("/>")) {
      at_ += 2;
      piece.kind = XmlPiece::Kind::kEmptyTag;
    } else {
      Expect(">");
      open_.Push(name);
    }
    piece.written = document_.substr(start, at_ - start);
    take_(piece);
  }

  void ReadEndTag() {
    const size_t start = at_;
    Expect("</");
    const std::string_view name = ReadName();
    SkipSpace();
    Expect(">");
    if (!open_.InnermostIs(name)) {
      at_ = start;
      Fail("</" + Cut(name) + "> closes <" + Cut(open_.Innermost()) + ">");
    }
    open_.Pop(name);
    take_({XmlPiece::Kind::kEndTag, open_.depth(), name, {}, document_.substr(start, at_ - start)});
  }

  // The root element and everything in it.
  void ReadElement() {
    ReadTag();
    while (!open_.empty()) {
      if (at_ >= document_.size()) {
        Fail("the document ends inside <" + Cut(open_.Innermost()) + ">");
      }
      // Told apart by the byte after '<'.
      const char after = at_ + 1 < document_.size() ? document_[at_ + 1] : '\0';
      if (Next() != '<') {
        ReadText();
      } else if (after == '/') {
        ReadEndTag();
      } else if (after == '?') {
        ReadInstruction();
      } else if (after != '!') {
        ReadTag();
      } else if (LookingAt("<!--")) {
        ReadComment();
      } else if (LookingAt("<![CDATA[")) {
        ReadCData();
      } else {
        Fail("markup that is neither a comment nor CDATA");
      }
    }
  }

  std::string_view document_;
  const XmlPieceTaker& take_;
  size_t at_ = 0;
  OpenElements open_;
  std::vector<XmlAttributeSpan> attributes_;  // a tag's attributes, while it is read
  std::vector<uint32_t> sorted_;  // and their places in name order, for a tag of many
};

// "line L, column C" of a byte offset, counting characters, not bytes, and lines as XML ends
// them: at a line feed, or at a carriage return that no line feed follows.
std::string Position(std::string_view document, size_t at) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < at && i < document.size(); ++i) {
    const bool loneReturn =
        document[i] == '\r' && (i + 1 == document.size() || document[i + 1] != '\n');
    if (document[i] == '\n' || loneReturn) {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(document[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

constexpr std::pair<std::string_view, char> kEntityCharacters[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// A reference the reader has checked already, without its & and ;: name, #digits or #xhex.
void AppendReference(std::string_view reference, std::string& out) {
  if (reference[0] != '#') {
    for (const auto& [name, character] : kEntityCharacters) {
      if (reference == name) out += character;
    }
    return;
  }
  const bool hex = reference.size() > 1 && reference[1] == 'x';
  char32_t code = 0;
  for (char c : reference.substr(hex ? 2 : 1)) {
    const char32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    code = code * (hex ? 16 : 10) + digit;
  }
  AppendUtf8(out, code);
}

// What an application reads of well-formed text or a value: first each line end as written
// (CR LF, or a lone CR) as a line feed, then, in a value, each tab and line feed as a space,
// and the references resolved. What a reference gives (&#13;) is not read again.
std::string Resolved(std::string_view written, bool value, bool references) {
  std::string out;
  out.reserve(written.size());
  for (size_t at = 0; at < written.size(); ++at) {
    const char c = written[at];
    if (c == '&' && references) {
      const size_t end = written.find(';', at);
      AppendReference(written.substr(at + 1, end - at - 1), out);
      at = end;
    } else if (c == '\r' || c == '\n' || (c == '\t' && value)) {
      if (c == '\r' && at + 1 < written.size() && written[at + 1] == '\n') ++at;
      out += value ? ' ' : '\n';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string XmlValue(const XmlAttribute& attribute) {
  const std::string_view inner = attribute.value.substr(1, attribute.value.size() - 2);
  if (attribute.asWritten) return std::string(inner);
  return Resolved(inner, true, true);
}

std::string XmlText(const XmlPiece& piece) {
  if (piece.kind == XmlPiece::Kind::kCData) {
    constexpr size_t kOpening = sizeof "<![CDATA[" - 1;
    constexpr size_t kClosing = sizeof "]]>" - 1;
    return Resolved(piece.written.substr(kOpening, piece.written.size() - kOpening - kClosing),
                    false, false);
  }
  return Resolved(piece.written, false, true);
}

std::string ReadXml(std::string_view document, const XmlPieceTaker& take) {
  try {
    Reader(document, take).ReadDocument();
    return {};
  } catch (const Malformed& malformed) {
    return malformed.why + " at " + Position(document, malformed.at);
  }
}

}  // namespace orvane::host
