#include "host/logs/xml_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "unicode/utf.h"

namespace orvane::host {
namespace {

using Kind = XmlPiece::Kind;

constexpr size_t kIndentStep = 2;
// Deeper elements line up with this depth: indenting each level of a deeply nested document
// would make its output grow with the square of its size.
constexpr size_t kDeepestIndentedLevel = 32;
constexpr size_t kContinuationIndent = 4;
// Below this width wrapping would leave almost nothing on each line, so lines are not wrapped.
constexpr size_t kNarrowestWrap = 20;

// Where the first line feed or carriage return of `text` stands, or its size. Eight bytes at a
// time while none of them is below a space, and only a word with one byte by byte: a lone
// carriage return ends a line too, so that a search for the line feed alone would not do.
size_t LineEndIn(std::string_view text) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  for (size_t at = 0;;) {
    if (text.size() - at >= sizeof(uint64_t)) {
      uint64_t eight;
      std::memcpy(&eight, text.data() + at, sizeof eight);
      if (((eight - 0x20 * kEachByte) & ~eight & kHighBits) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    const size_t stop = std::min(text.size(), at + sizeof(uint64_t));
    for (; at < stop; ++at) {
      if (text[at] == '\n' || text[at] == '\r') return at;
    }
    if (at == text.size()) return at;
  }
}

// The next line of a piece written over several, each line end (a line feed, CR LF or a
// lone carriage return) read as XML reads it; false once there are none left.
bool NextLine(std::string_view& text, bool& more, std::string_view& line) {
  if (!more) return false;
  const size_t end = LineEndIn(text);
  line = text.substr(0, end);
  more = end < text.size();
  if (more) text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

XmlLayout::XmlLayout(size_t width, LineTaker take)
    : width_(width < kNarrowestWrap ? 0 : width), take_(std::move(take)) {}

void XmlLayout::Take(const XmlPiece& piece) {
  if (holding_) {
    TakeHeld(piece);
  } else {
    LayOutPiece(piece);
  }
}

// A start tag followed by its end tag, or by one line of text and its end tag, is one line;
// otherwise the tag stands alone and what follows goes inside it.
void XmlLayout::TakeHeld(const XmlPiece& next) {
  const XmlAttributes attributes{heldDocument_, heldAttributes_.data(), heldAttributes_.size()};
  if (!holdingText_ && next.kind == Kind::kText &&
      next.written.find('\n') == std::string_view::npos) {
    holdingText_ = true;
    heldText_ = next.written;
    return;
  }
  holding_ = false;
  StartLine();
  AddTag(heldName_, attributes, ">");
  if (next.kind == Kind::kEndTag) {
    if (holdingText_) GlueWords(heldText_);
    ExtendWord("</");
    ExtendWord(next.name);
    ExtendWord(">");
    holdingText_ = false;
    FinishLine();
    return;
  }
  FinishLine();
  ++depth_;
  if (holdingText_) LayOutLines(heldText_, true);
  holdingText_ = false;
  LayOutPiece(next);
}

void XmlLayout::LayOutPiece(const XmlPiece& piece) {
  switch (piece.kind) {
    case Kind::kStartTag:
      holding_ = true;
      heldName_ = piece.name;
      heldDocument_ = piece.attributes.document;
      heldAttributes_.assign(piece.attributes.first,
                             piece.attributes.first + piece.attributes.count);
      return;
    case Kind::kEndTag:
      --depth_;
      StartLine();
      AddWord("</");
      ExtendWord(piece.name);
      ExtendWord(">");
      FinishLine();
      return;
    case Kind::kEmptyTag:
      StartLine();
      AddTag(piece.name, piece.attributes, "/>");
      FinishLine();
      return;
    case Kind::kText:
      // Text stands on its lines without the space around it, which only laid it out.
      LayOutLines(piece.written, true);
      return;
    default:
      LayOutLines(piece.written, false);
      return;
  }
}

// Each line of a piece as its words; `trimmed`: without the space around it, and none of
// only space.
void XmlLayout::LayOutLines(std::string_view written, bool trimmed) {
  bool more = true;
  for (std::string_view line; NextLine(written, more, line);) {
    if (trimmed) line = Trimmed(line);
    if (trimmed && line.empty()) continue;
    StartLine();
    AddWords(line);
    FinishLine();
  }
}

// The line's bytes start with its indent, and its words follow one space apart: a line that
// needs no wrapping is those bytes as they stand.
void XmlLayout::StartLine() {
  wordBytes_.assign(Indent(), ' ');
  words_.clear();
}

void XmlLayout::AddWord(std::string_view word) {
  if (!words_.empty()) wordBytes_ += ' ';
  words_.emplace_back(wordBytes_.size(), word.size());
  wordBytes_ += word;
}

// More bytes of the last word.
void XmlLayout::ExtendWord(std::string_view more) {
  if (words_.empty()) return AddWord(more);
  words_.back().second += more.size();
  wordBytes_ += more;
}

// Split at single spaces, so that joining with single spaces gives the text back.
void XmlLayout::AddWords(std::string_view text) {
  while (true) {
    const size_t space = text.find(' ');
    AddWord(text.substr(0, space));
    if (space == std::string_view::npos) return;
    text.remove_prefix(space + 1);
  }
}

// The words of `text`, its first joined to the last word already there.
void XmlLayout::GlueWords(std::string_view text) {
  const size_t space = text.find(' ');
  ExtendWord(text.substr(0, space));
  if (space != std::string_view::npos) AddWords(text.substr(space + 1));
}

// "<name", then each attribute as name="value", `close` joined to the last.
void XmlLayout::AddTag(std::string_view name, const XmlAttributes& attributes,
                       std::string_view close) {
  AddWord("<");
  ExtendWord(name);
  for (const XmlAttribute& attribute : attributes) {
    AddWord(attribute.name);
    ExtendWord("=");
    ExtendWord(attribute.value);
  }
  ExtendWord(close);
}

size_t XmlLayout::Indent() const {
  const size_t indent = std::min(depth_, kDeepestIndentedLevel) * kIndentStep;
  return width_ == 0 ? indent : std::min(indent, width_ / 2);
}

// The line's words joined by spaces, wrapped at the width.
void XmlLayout::FinishLine() {
  if (width_ == 0 || CodePointCount(wordBytes_) <= width_) return take_(wordBytes_);
  const size_t indent = Indent();
  line_.assign(indent, ' ');
  size_t used = indent;
  bool blank = true;
  const auto breakLine = [&] {
    take_(line_);
    line_.assign(indent + kContinuationIndent, ' ');
    used = indent + kContinuationIndent;
    blank = true;
  };
  for (const auto& [start, length] : words_) {
    std::string_view word(wordBytes_.data() + start, length);
    size_t columns = CodePointCount(word);
    if (!blank) {
      if (width_ != 0 && used + 1 + columns > width_) {
        breakLine();
      } else {
        line_ += ' ';
        ++used;
      }
    }
    // A word wider than the line (an attribute value with spaces, a long number) breaks
    // at its last space that fits, else where the line ends. A line never starts full
    // (the indent is at most half the width), so each cut takes at least one character.
    while (width_ != 0 && used + columns > width_) {
      const size_t cut = CodePointOffset(word, width_ - used);
      const size_t space = word.substr(0, cut).rfind(' ');
      const bool atSpace = space != std::string_view::npos && space > 0;
      const std::string_view taken = word.substr(0, atSpace ? space : cut);
      line_ += taken;
      columns -= CodePointCount(taken) + (atSpace ? 1 : 0);
      word.remove_prefix(taken.size() + (atSpace ? 1 : 0));
      breakLine();
    }
    line_ += word;
    used += columns;
    blank = false;
  }
  take_(line_);
}

}  // namespace orvane::host
