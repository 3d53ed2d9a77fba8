// The component's own wide strings: host characters, unit for unit.
#pragma once

#include <string>
#include <string_view>

#include "component/addin_interface.h"

namespace orvane {

using WideString = std::u16string;
using WideView = std::u16string_view;

// The text of a zero-terminated host string; a null pointer reads as empty.
inline WideView ViewOf(const WCHAR_T* text) { return text ? WideView(text) : WideView(); }

}  // namespace orvane
