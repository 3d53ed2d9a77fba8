// A Windows path in the form that the system's file calls take at any length.
#pragma once

#include <string>
#include <string_view>

namespace orvane::host {

// The long form of an absolute Windows path: \\?\C:\... for a drive's, \\?\UNC\server\share\...
// for a share's, which the wide file calls take past 260 characters, on Windows 7 too. The
// system resolves nothing in that form, so the path comes with its separators as backslashes
// and its "." and ".." resolved. Any other path (relative, on a drive's current folder, a
// device's, or long already) stays as it is.
std::u16string LongPathForm(std::u16string_view path);

}  // namespace orvane::host
