// Windows-1251, the 8-bit code page of the component's log, decoded for any terminal.
#pragma once

#include <string>
#include <string_view>

namespace orvane::host {

// The text of Windows-1251 bytes in UTF-8; the one byte the code page leaves undefined
// (0x98) becomes U+FFFD.
std::string Windows1251ToUtf8(std::string_view bytes);

}  // namespace orvane::host
