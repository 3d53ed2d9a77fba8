// A small, strict reader of the XML documents the platform hands the driver (receipts,
// settings): elements, attributes, text, comments, processing instructions and the XML
// declaration, as XML 1.0 (fifth edition) reads them without a DTD. Entity references and
// CDATA sections are checked for their form and kept as written; a document type declaration
// is read only when it declares nothing (<!DOCTYPE name>), and otherwise refused.
// The reader keeps nothing of what it has read but the names of the open elements: each
// piece goes to its taker as a view of the document, so that a document of any size is read
// in about its own size of memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::host {

struct XmlAttribute {
  std::string_view name;
  std::string_view value;  // with its quotes, as written
  // The value holds no reference and no tab, line feed or carriage return (which an
  // application reads as a space): inside its quotes it is what an application reads.
  bool asWritten = true;
};

// A tag's attributes in their order.
struct XmlAttributes {
  const XmlAttribute* first = nullptr;
  size_t count = 0;
  const XmlAttribute* begin() const { return first; }
  const XmlAttribute* end() const { return first + count; }
  size_t size() const { return count; }
};

struct XmlPiece {
  enum class Kind {
    kDeclaration,  // <?xml ...?>
    kDocumentType,  // <!DOCTYPE name>
    kInstruction,  // <?target ...?>
    kComment,
    kCData,
    kText,
    kStartTag,
    kEmptyTag,  // <name .../>
    kEndTag,
  };
  Kind kind;
  // How many elements the piece is inside: 0 for the root's tags and what stands around it.
  size_t depth = 0;
  // Tags: the element's name.
  std::string_view name;
  // Start and empty-element tags: their attributes, which live only while the piece is taken.
  XmlAttributes attributes;
  // The piece as written (text with its references unresolved).
  std::string_view written;
};

// Takes each piece as it is read; the views live as long as the document.
using XmlPieceTaker = std::function<void(const XmlPiece& piece)>;

// Reads a document given as UTF-8, handing each piece to `take` in order. Returns what is
// wrong and where, or nothing when the document is well-formed; a taker of a document that
// turns out not to be has had the pieces up to the fault. Never recursive: any depth of
// nesting is read in a loop.
std::string ReadXml(std::string_view document, const XmlPieceTaker& take);

// An attribute's value between its quotes as XML hands it to an application: each line end
// (CR LF, or a lone CR) read as one line feed, then each tab and line feed as a space, and
// the references resolved; a carriage return a reference gives (&#13;) stays one.
std::string XmlValue(const XmlAttribute& attribute);

// The characters of a text piece (references resolved) or of a CDATA section (inside its
// markers), each line end read as one line feed.
std::string XmlText(const XmlPiece& piece);

}  // namespace orvane::host
