// A document as two runs are compared: its elements as a tree, each attribute as a register
// reads it. A number the register reads by value is held formatted (45 and 45.00 are both
// "45.00"); any other value, an unknown attribute's too, as written with its references
// resolved. The attributes stand in name order and the text between elements is no part of
// it, so neither the order of attributes nor the layout of the text counts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/comparison/alignment.h"
#include "host/receipts/receipt.h"

namespace orvane::host {

struct ComparedAttribute {
  std::string name;
  std::string value;
  bool number = false;  // a number read by its value, `value` formatted
};

struct ComparedElement {
  std::string name;
  std::vector<ComparedAttribute> attributes;  // in name order
  std::vector<ComparedElement> children;      // in the document's order
};

// The attributes left out of the comparison (--ignore): a bare name ("CashierName") wherever
// it stands, a scoped one ("CorrectionData/Date") in elements of that name only. Each notes
// whether a document held it, so that a name no document holds is told, never taken silently.
class IgnoredAttributes {
 public:
  IgnoredAttributes() = default;
  IgnoredAttributes(std::initializer_list<std::string> names);

  void Add(const std::string& name);
  // Whether the element's attribute is left out; noted as held when it is.
  bool Ignores(std::string_view element, std::string_view attribute) const;
  // The names as given that no document read so far held.
  std::vector<std::string> Unheld() const;
  bool AllHeld() const { return Unheld().empty(); }

 private:
  struct Entry {
    std::string written;  // as given
    std::string element;  // empty for a bare name
    std::string attribute;
  };
  std::vector<Entry> entries_;
  mutable std::vector<bool> held_;  // of each entry
};

struct ComparedDocument {
  DocumentKind kind = DocumentKind::kReceipt;
  // Not empty: the document is not XML (or nested past what a receipt holds) and compares
  // as its text.
  std::string problem;
  std::string text;  // only for such a document
  ComparedElement root;
  Fingerprint fingerprint{};
};

ComparedDocument ReadComparedDocument(std::string_view text, DocumentKind kind,
                                      const IgnoredAttributes& ignored);

// The content fingerprint of one element and all inside it.
uint64_t ContentOf(const ComparedElement& element);

// An element of Positions as its positions are lined up: its content and sketch, of the kind
// of element it is.
Fingerprint ItemFingerprint(const ComparedElement& item);

// The element's attribute, or null.
const ComparedAttribute* AttributeOf(const ComparedElement& element, std::string_view name);

}  // namespace orvane::host
