// Well-formed XML laid out for reading: one element per line, indented by its depth, with its
// attributes on that line. An element holding one line of text keeps it on its own line, as
// <Name>text</Name>; text, comments and CDATA stand on lines of their own.
#pragma once

#include <string>
#include <vector>

#include "host/logs/xml_reader.h"

namespace orvane::host {

// The document's lines. With a `width` in columns (0: none), a longer line is wrapped between
// attributes or words, its continuation indented further; an attribute or word wider than a
// whole line breaks at a space inside it, or else where the line ends.
std::vector<std::string> LayOutXml(const std::vector<XmlPiece>& pieces, size_t width);

}  // namespace orvane::host
