/*
 * Builds value records, turns them back into text, and owns the guarded arrays of records passed
 * as parameters. A record's type tag decides which member of its value is read, so the makers set
 * both together and the readers check the tag first.
 */
#include "host/platform/values.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "host/platform/guarded_memory.h"
#include "unicode/utf.h"

namespace orvane::host {

Variant EmptyVariant() { return Variant{}; }

Variant BoolVariant(bool value) {
  Variant record{};
  record.vt = kBool;
  record.value.bVal = value;
  return record;
}

Variant Int16Variant(int16_t value) {
  Variant record{};
  record.vt = kInt16;
  record.value.shortVal = value;
  return record;
}

// Nothing is copied: resizing or reassigning the text can leave the record with a stale pointer or
// length.
Variant StringVariant(std::u16string& text) {
  Variant record{};
  record.vt = kWideString;
  record.value.str.pwstrVal = text.data();
  record.value.str.wstrLen = static_cast<uint32_t>(text.size());
  return record;
}

std::u16string TextOf(const Variant& value) {
  if (value.vt != kWideString || value.value.str.pwstrVal == nullptr) return {};
  return std::u16string(value.value.str.pwstrVal, value.value.str.wstrLen);
}

std::string Describe(const Variant& value) {
  switch (value.vt) {
    case kEmpty:
      return "empty";
    case kBool:
      return value.value.bVal ? "bool true" : "bool false";
    case kInt16:
      return "i2 " + std::to_string(value.value.shortVal);
    case kUInt8:
      return "ui1 " + std::to_string(value.value.ui1Val);
    case kWideString:
      // Told apart from an empty string, which prints as a pair of quotes; TextOf gives empty text
      // for both.
      if (value.value.str.pwstrVal == nullptr) return "string (null)";
      return "\"" + ToUtf8(TextOf(value)) + "\"";
    default:
      return "type " + std::to_string(value.vt);
  }
}

ParameterArray::ParameterArray(long count, RecordingMemoryManager& memory)
    : count_(count), memory_(memory) {
  void* block = AllocateGuarded(sizeof(Variant) * static_cast<size_t>(count));
  if (block == nullptr) {
    std::fprintf(stderr, "orvane-host: no memory for %ld parameters\n", count);
    std::abort();
  }
  records_ = static_cast<Variant*>(block);
  // The block is raw storage, so each record is constructed in place before use.
  for (long i = 0; i < count; ++i) new (&records_[i]) Variant{};
}

ParameterArray::~ParameterArray() {
  // Strings go first, while the records that point at them are still readable.
  for (long i = 0; i < count_; ++i) memory_.ReleaseVariant(records_[i]);
  FreeGuarded(records_);
}

}  // namespace orvane::host
