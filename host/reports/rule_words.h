// The rules of the receipt check said in words, for a person reading a page of findings
// beside the slugs scripts use.
#pragma once

#include <string_view>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// "the amount is price × quantity"; empty for a rule not named here yet, which the page shows
// by its slug alone.
std::string_view RuleWords(Rule rule);

}  // namespace orvane::host
