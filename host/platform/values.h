// Making, reading and printing value records, and the parameter arrays the host passes.
#pragma once

#include <cstddef>
#include <string>

#include "host/platform/abi.h"
#include "host/platform/memory_manager.h"

namespace orvane::host {

Variant EmptyVariant();
Variant BoolVariant(bool value);
Variant Int16Variant(int16_t value);
// Points at the caller's text, which must outlive the record; wstrLen is the text's length.
Variant StringVariant(std::u16string& text);

// The string a record holds (wstrLen characters), or empty for any other type.
std::u16string TextOf(const Variant& value);
// The record as one readable line, in UTF-8: `empty`, `bool true`, `i2 -5`, `"text"`...
std::string Describe(const Variant& value);

// A parameter array of exactly `count` records, all empty, allocated so that touching the
// record past the last is a fault. Strings the component put into it through the memory
// manager are freed with it.
class ParameterArray {
 public:
  ParameterArray(long count, RecordingMemoryManager& memory);
  ~ParameterArray();
  ParameterArray(const ParameterArray&) = delete;
  ParameterArray& operator=(const ParameterArray&) = delete;

  Variant* data() { return records_; }
  long size() const { return count_; }
  Variant& operator[](long index) { return records_[index]; }

 private:
  long count_;
  RecordingMemoryManager& memory_;
  Variant* records_;
};

}  // namespace orvane::host
