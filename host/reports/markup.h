// Text from a log or a document inside the markup of a report, XML or HTML: it can only ever
// be character data, never a tag, an attribute or a reference of its own.
#pragma once

#include <string>
#include <string_view>

namespace orvane::host {

// The text as character data or an attribute value: malformed UTF-8 as U+FFFD, control
// characters shown as the other views show them (XML 1.0 carries almost none of them), the
// two noncharacters XML forbids as U+FFFD, and & < > " ' as character references.
std::string MarkupText(std::string_view utf8);

}  // namespace orvane::host
