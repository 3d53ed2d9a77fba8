// A small, strict reader of the XML documents the platform hands the driver (receipts,
// settings): elements, attributes, text, comments, processing instructions and the XML
// declaration. Entity references and CDATA sections are checked for their form and kept as
// written; a document type declaration is not read, so a document with one counts as unread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::host {

struct XmlPiece {
  enum class Kind {
    kDeclaration,  // <?xml ...?>
    kInstruction,  // <?target ...?>
    kComment,
    kCData,
    kText,
    kStartTag,
    kEmptyTag,  // <name .../>
    kEndTag,
  };
  Kind kind;
  // Tags: the element's name.
  std::string name;
  // Tags: each attribute as name="value", with the value and its quotes as written.
  std::vector<std::string> attributes;
  // Everything but tags: the piece as written (text with its references unresolved).
  std::string written;
};

struct XmlReading {
  std::vector<XmlPiece> pieces;  // the document in order; empty when it is not well-formed
  std::string problem;           // empty when well-formed, else what is wrong and where
  bool wellFormed() const { return problem.empty(); }
};

// Reads a document given as UTF-8. Never recursive: any depth of nesting is read in a loop.
XmlReading ReadXml(std::string_view document);

}  // namespace orvane::host
