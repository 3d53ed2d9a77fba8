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
#include <cstdint>
#include <functional>
#include <iterator>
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

// Where an attribute stands in its document, by offsets: a tag of millions of attributes keeps
// 16 bytes for each, well under what it takes to write one.
struct XmlAttributeSpan {
  static constexpr uint32_t kNotAsWritten = uint32_t{1} << 31;  // in valueSize
  uint32_t nameAt, nameSize, valueAt, valueSize;

  XmlAttribute In(const char* document) const {
    return {{document + nameAt, nameSize},
            {document + valueAt, valueSize & ~kNotAsWritten},
            (valueSize & kNotAsWritten) == 0};
  }
};

// A tag's attributes in their order, each made from its span as it is looked at.
struct XmlAttributes {
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = XmlAttribute;
    using difference_type = std::ptrdiff_t;
    using pointer = const XmlAttribute*;
    using reference = XmlAttribute;

    Iterator(const char* document, const XmlAttributeSpan* at) : document_(document), at_(at) {}
    XmlAttribute operator*() const { return at_->In(document_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const char* document_;
    const XmlAttributeSpan* at_;
  };

  const char* document = nullptr;
  const XmlAttributeSpan* first = nullptr;
  size_t count = 0;
  Iterator begin() const { return {document, first}; }
  Iterator end() const { return {document, first + count}; }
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
