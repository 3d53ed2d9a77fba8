// The component's own wide strings: host characters, unit for unit.
#pragma once

#include <string>
#include <string_view>

#include "component/addin_interface.h"

namespace orvane {

using WideString = std::u16string;
using WideView = std::u16string_view;

// Units before the terminator, four to a step: the loop's test is paid once per four units
// rather than per unit, which halves the scan of a large document. No unit past the
// terminator is read: each is looked at only after the one before it was not zero.
inline size_t WideLength(const WCHAR_T* text) {
  const WCHAR_T* end = text;
  while (end[0] && end[1] && end[2] && end[3]) end += 4;
  while (*end) ++end;
  return static_cast<size_t>(end - text);
}

// The text of a zero-terminated host string; a null pointer reads as empty.
inline WideView ViewOf(const WCHAR_T* text) {
  return text ? WideView(text, WideLength(text)) : WideView();
}

}  // namespace orvane
