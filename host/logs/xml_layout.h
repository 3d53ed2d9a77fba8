// Well-formed XML laid out for reading: one element per line, indented by its depth, with its
// attributes on that line. An element holding one line of text keeps it on its own line, as
// <Name>text</Name>; text, comments and CDATA stand on lines of their own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/logs/xml_reader.h"

namespace orvane::host {

// Takes each line once it is whole; the view lives only while it is taken.
using LineTaker = std::function<void(std::string_view line)>;

// Lays out the pieces of a document as the reader hands them over, in order. With a `width`
// in columns (0: none), a longer line is wrapped between attributes or words, its
// continuation indented further; an attribute or word wider than a whole line breaks at a
// space inside it, or else where the line ends. A start tag is held back until the piece
// after it shows whether its element fits on its line; nothing else is kept.
class XmlLayout {
 public:
  XmlLayout(size_t width, LineTaker take);

  void Take(const XmlPiece& piece);

 private:
  void TakeHeld(const XmlPiece& next);
  void LayOutPiece(const XmlPiece& piece);
  void LayOutLines(std::string_view written, bool trimmed);
  void StartLine();
  void AddWord(std::string_view word);
  void ExtendWord(std::string_view more);
  void AddWords(std::string_view text);
  void GlueWords(std::string_view text);
  void AddTag(std::string_view name, const XmlAttributes& attributes, std::string_view close);
  void FinishLine();
  size_t Indent() const;

  size_t width_;
  LineTaker take_;
  size_t depth_ = 0;
  // The start tag held back, and the text after it when it has come.
  bool holding_ = false;
  std::string_view heldName_;
  const char* heldDocument_ = nullptr;
  std::vector<XmlAttributeSpan> heldAttributes_;
  bool holdingText_ = false;
  std::string_view heldText_;
  // The line being laid out, kept from line to line: its indent and words, and where each
  // word starts and how long it is.
  std::string wordBytes_;
  std::vector<std::pair<size_t, size_t>> words_;
  std::string line_;
};

}  // namespace orvane::host
