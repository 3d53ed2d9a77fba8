// Handing strings to the host in blocks that its memory manager allocates.
#pragma once

#include <cstdint>

#include "component/addin_interface.h"
#include "component/wide.h"

namespace orvane {

// Fills a block the caller has in hand with count characters of source (0: the whole
// source with its terminator). An empty slot gets a block from the component's own heap.
// Returns the number of characters copied.
uint32_t CopyWideString(WCHAR_T** slot, const WCHAR_T* source, uint32_t count);

// Puts text into value as a VTYPE_PWSTR string in a block from memoryManager.
// Returns false, and leaves value VTYPE_EMPTY, when there is no memory manager or the
// block is refused: the value then points at nothing the host did not allocate.
bool SetVariantString(IMemoryManager* memoryManager, WideView text, tVariant* value);

// Allocates a block for a zero-terminated copy of text from the host; null when refused.
WCHAR_T* AllocHostString(IMemoryManager* memoryManager, WideView text);

// Scalar values written in place: value and type code. Inline: every driver call writes
// a few of them, and a call across objects would cost more than the two stores.
inline void SetVariantBool(tVariant* value, bool flag) {
  value->bVal = flag;
  value->vt = VTYPE_BOOL;
}

inline void SetVariantByte(tVariant* value, uint8_t byte) {
  value->ui8Val = byte;
  value->vt = VTYPE_UI1;
}

inline void SetVariantShort(tVariant* value, int16_t number) {
  value->shortVal = number;
  value->vt = VTYPE_I2;
}

inline void SetVariantEmpty(tVariant* value) {
  value->pwstrVal = nullptr;
  value->wstrLen = 0;
  value->vt = VTYPE_EMPTY;
}

// The zero-terminated text a parameter holds; the empty text for a parameter without one.
const WCHAR_T* StringParameterText(const tVariant& value);

// The length the host states for a parameter's text, which the text up to its terminator
// need not match: a size to plan for, never a bound to read to. 0 without a string.
size_t StatedStringLength(const tVariant& value);

// The text a parameter holds up to its terminator; a parameter without a string is empty.
inline WideView StringParameter(const tVariant& value) {
  return ViewOf(StringParameterText(value));
}

}  // namespace orvane
