// What the comparison of runs must hold for any input: a document compared with itself has
// no difference, and compared with itself changed in one byte it may differ but never
// faults, and every line and JSON object it gives shows as it is on a terminal. The same for
// the documents of a log lined up against themselves and against the changed log.
#pragma once

#include <string>
#include <string_view>

namespace orvane::fuzz {

// `text` is the input as UTF-8, `bytes` as it came (a log); `at` picks the byte to change.
// Empty when all holds, else what does not.
std::string ComparisonProblem(std::string_view text, std::string_view bytes, size_t at);

}  // namespace orvane::fuzz
