#include "host/logs/xml_layout.h"

#include <algorithm>
#include <string_view>

#include "unicode/utf.h"

namespace orvane::host {
namespace {

using Kind = XmlPiece::Kind;
using Words = std::vector<std::string>;

constexpr size_t kIndentStep = 2;
// Deeper elements line up with this depth: indenting each level of a deeply nested document
// would make its output grow with the square of its size.
constexpr size_t kDeepestIndentedLevel = 32;
constexpr size_t kContinuationIndent = 4;
// Below this width wrapping would leave almost nothing on each line, so lines are not wrapped.
constexpr size_t kNarrowestWrap = 20;

// Split at single spaces, so that joining with single spaces gives the text back.
Words SplitAtSpaces(std::string_view text) {
  Words words;
  while (true) {
    const size_t space = text.find(' ');
    words.emplace_back(text.substr(0, space));
    if (space == std::string_view::npos) return words;
    text.remove_prefix(space + 1);
  }
}

// The lines of a piece written over several, without the carriage return of a CR LF end.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Appends the words of `text`, its first word joined to the last one already there.
void Glue(Words& words, std::string_view text) {
  Words more = SplitAtSpaces(text);
  if (words.empty()) {
    words = std::move(more);
    return;
  }
  words.back() += more.front();
  words.insert(words.end(), more.begin() + 1, more.end());
}

Words TagWords(const XmlPiece& tag, std::string_view close) {
  Words words{"<" + tag.name};
  words.insert(words.end(), tag.attributes.begin(), tag.attributes.end());
  words.back() += close;
  return words;
}

class Layout {
 public:
  explicit Layout(size_t width) : width_(width < kNarrowestWrap ? 0 : width) {}

  std::vector<std::string> LayOut(const std::vector<XmlPiece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) i += LayOutPiece(pieces, i);
    return std::move(lines_);
  }

 private:
  // Lays out the piece at `i`; how many of the pieces after it went onto its line too.
  size_t LayOutPiece(const std::vector<XmlPiece>& pieces, size_t i) {
    const XmlPiece& piece = pieces[i];
    // Past the end: the declaration's kind, which never follows a tag, so no check matches.
    const auto kindAt = [&pieces](size_t at) {
      return at < pieces.size() ? pieces[at].kind : Kind::kDeclaration;
    };
    switch (piece.kind) {
      case Kind::kStartTag:
        if (kindAt(i + 1) == Kind::kEndTag) {
          Words words = TagWords(piece, ">");
          Glue(words, "</" + piece.name + ">");
          Add(words);
          return 1;
        }
        if (kindAt(i + 1) == Kind::kText && kindAt(i + 2) == Kind::kEndTag &&
            pieces[i + 1].written.find('\n') == std::string::npos) {
          Words words = TagWords(piece, ">");
          Glue(words, pieces[i + 1].written + "</" + piece.name + ">");
          Add(words);
          return 2;
        }
        Add(TagWords(piece, ">"));
        ++depth_;
        return 0;
      case Kind::kEndTag:
        --depth_;
        Add({"</" + piece.name + ">"});
        return 0;
      case Kind::kEmptyTag:
        Add(TagWords(piece, "/>"));
        return 0;
      case Kind::kText:
        // Text stands on its lines without the space around it, which only laid it out.
        for (std::string_view line : SplitLines(piece.written)) {
          if (!Trimmed(line).empty()) Add(SplitAtSpaces(Trimmed(line)));
        }
        return 0;
      default:
        for (std::string_view line : SplitLines(piece.written)) Add(SplitAtSpaces(line));
        return 0;
    }
  }

  size_t Indent() const {
    const size_t indent = std::min(depth_, kDeepestIndentedLevel) * kIndentStep;
    return width_ == 0 ? indent : std::min(indent, width_ / 2);
  }

  // One line of words joined by spaces, wrapped at the width.
  void Add(const Words& words) {
    const size_t indent = Indent();
    std::string line(indent, ' ');
    size_t used = indent;
    bool blank = true;
    const auto breakLine = [&] {
      lines_.push_back(line);
      line.assign(indent + kContinuationIndent, ' ');
      used = indent + kContinuationIndent;
      blank = true;
    };
    for (std::string_view word : words) {
      size_t columns = CodePointCount(word);
      if (!blank) {
        if (width_ != 0 && used + 1 + columns > width_) {
          breakLine();
        } else {
          line += ' ';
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
        line += taken;
        columns -= CodePointCount(taken) + (atSpace ? 1 : 0);
        word.remove_prefix(taken.size() + (atSpace ? 1 : 0));
        breakLine();
      }
      line += word;
      used += columns;
      blank = false;
    }
    lines_.push_back(line);
  }

  size_t width_;
  size_t depth_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> LayOutXml(const std::vector<XmlPiece>& pieces, size_t width) {
  return Layout(width).LayOut(pieces);
}

}  // namespace orvane::host
