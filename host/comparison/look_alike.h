// Two values a person cannot tell apart on a terminal: they differ only in characters that
// look alike (a Latin "o" and a Cyrillic "о") or that show as nothing or as a plain space (a
// no-break space, a tab, a zero-width space). Such a change is shown by its code points.
#pragma once

#include <string>
#include <string_view>

namespace orvane::host {

// Empty unless the texts differ and look alike; then where they part and the code points
// there, side by side: "character 5: U+0020 → U+00A0".
std::string LookAlikeChange(std::string_view expected, std::string_view actual);

}  // namespace orvane::host
