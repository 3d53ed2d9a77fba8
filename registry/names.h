// Lookup in a pair of bilingual name tables indexed alike.
#pragma once

#include "component/addin_interface.h"

namespace orvane {

struct NameTable {
  const WCHAR_T* const* english;
  const WCHAR_T* const* russian;
  long count;
};

// The index of the name matched whole and exactly, English names first; -1 if none
// (and for a null name).
long FindName(const NameTable& table, const WCHAR_T* name);

// The name under alias 0 (English) or 1 (Russian); null outside the table or for another alias.
const WCHAR_T* NameOf(const NameTable& table, long index, long alias);

}  // namespace orvane
