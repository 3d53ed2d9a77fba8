/*
 * Maps each rule to a fixed English phrase. The views point at string literals, so they stay valid
 * for the whole run and nobody has to free them.
 */
#include "host/reports/rule_words.h"

namespace orvane::host {

std::string_view RuleWords(Rule rule) {
  switch (rule) {
    // Each phrase states the rule as kept, not as broken, in lower case and without a full stop; a
    // new one should read the same way beside the others.
    case Rule::kWellFormed: return "the document is well-formed XML";
    case Rule::kRoot: return "the document's root is the one its operation sends";
    case Rule::kNumberForm: return "a number is digits with a dot";
    // The limits in this phrase and the next are plain text, tied to no constant: if the check's
    // limits change, the words must be changed by hand.
    case Rule::kMoneyDecimals: return "money has at most two decimals";
    case Rule::kQuantityDecimals: return "a quantity has at most three decimals";
    case Rule::kInRange: return "a value lies within its range";
    case Rule::kPositionComplete: return "a position carries every attribute it needs";
    // Zero separates this phrase from the next: a quantity of 0 does not fit "above zero", while
    // an amount of 0 does fit "not negative".
    case Rule::kQuantityAboveZero: return "a quantity is above zero";
    case Rule::kNotNegative: return "an amount is not negative";
    // The escape is the multiplication sign, which takes two bytes in UTF-8, so the phrase's
    // size() is greater than its number of characters.
    case Rule::kAmountIsProduct: return "the amount is price \u00D7 quantity";
    case Rule::kNonCashWithinTotal: return "the non-cash payments are within the total";
    case Rule::kPaidInFull: return "the payments cover the total";
    case Rule::kCashierGiven: return "the cashier is named";
    case Rule::kKnownOperation: return "the operation is one a register knows";
    case Rule::kKnownVatRate: return "the VAT rate is one a register knows";
    case Rule::kKnownPaymentMethod: return "the payment method is one a register knows";
    case Rule::kCurrentVatRate: return "the VAT rate is in force";
    case Rule::kKnownSubject: return "the subject of payment is one a register knows";
    case Rule::kVatAmount: return "the VAT amount agrees with the rate";
    case Rule::kNameLength: return "a position's name fits a register";
    case Rule::kCashierLength: return "the cashier's name fits a register";
    case Rule::kMarkedWithCode: return "a marked good carries its code";
    case Rule::kHasPosition: return "the receipt has a position";
    case Rule::kKnownTaxationSystem: return "the taxation system is one a register knows";
    case Rule::kTaxationSystemGiven: return "the taxation system is given";
    case Rule::kCorrectionGiven: return "a correction says what it corrects";
    case Rule::kCorrectionType: return "the correction's type is one a register knows";
    case Rule::kCorrectionDate: return "the correction's date is a date";
    case Rule::kCorrectionNumber: return "the correction's order has a number";
    case Rule::kDiscountAmount: return "a discount agrees with the amounts";
    // From here the phrases speak of the log and its records and lines, not of what a receipt
    // says.
    case Rule::kRecordHeld: return "the record is small enough to hold";
    case Rule::kRecordUnended: return "the log does not end inside a record";
    case Rule::kLinesWithoutDocument: return "every line of a document is under its header";
    // Because of this default, compilers that warn of an enumerator without a case stay silent by
    // default, so a rule added to the enum yields the empty view until it gets its own line.
    default: return "";
  }
}

}  // namespace orvane::host
