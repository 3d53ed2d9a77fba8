// The parties: the cashier, the buyer and the buyer's contact, the supplier of an agent's
// position and the agent's kind, each ИНН by its length, digits and check digits.
#include <algorithm>
#include <cstddef>

#include "host/receipts/check_findings.h"
#include "host/receipts/receipt_values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr size_t kMostContactCharacters = 64;
constexpr std::string_view kAgentKindsExpected =
    "0 bank payment agent, 1 bank payment subagent, 2 payment agent, 3 payment subagent, "
    "4 attorney, 5 commissioner or 6 other agent";

// Whose ИНН it is: a person's has 12 digits, an organisation's 10.
struct InnOwner {
  const char* whose;
  bool personOnly;
};
constexpr InnOwner kCashier{"a cashier's", true};
constexpr InnOwner kSupplier{"a supplier's", false};
constexpr InnOwner kBuyer{"a buyer's", false};

// The weights of each check digit, over the digits before it.
constexpr int kTenthWeights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kEleventhWeights[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kTwelfthWeights[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};

// (Σ weight × digit) mod 11 mod 10 over the digits the weights cover.
template <size_t kCount>
char CheckDigit(std::string_view digits, const int (&weights)[kCount]) {
  int sum = 0;
  for (size_t at = 0; at < kCount; ++at) sum += weights[at] * (digits[at] - '0');
  return static_cast<char>('0' + sum % 11 % 10);
}

// The check digits an ИНН of 10 or 12 digits holds, from the digits before them.
std::string CheckDigits(std::string_view inn) {
  if (inn.size() == 10) return {CheckDigit(inn, kTenthWeights)};
  const char eleventh = CheckDigit(inn, kEleventhWeights);
  const std::string first = std::string(inn.substr(0, 10)) + eleventh;
  return {eleventh, CheckDigit(first, kTwelfthWeights)};
}

// An ИНН given (an empty one is none): digits of its owner's length, its check digits.
void CheckInn(const std::string* inn, const InnOwner& owner, size_t position,
              std::string_view attribute, Findings& findings) {
  if (inn == nullptr || inn->empty()) return;
  const bool lengthFits = inn->size() == 12 || (!owner.personOnly && inn->size() == 10);
  if (!AllDigits(*inn) || !lengthFits) {
    Add(findings, Rule::kInnForm, position, attribute,
        Quoted(*inn) + " is not an ИНН: " + owner.whose + " is " +
            (owner.personOnly ? "a person's, 12 digits"
                              : "10 digits (an organisation's) or 12 (a person's)"));
    return;
  }
  const std::string expected = CheckDigits(*inn);
  const std::string_view written = std::string_view(*inn).substr(inn->size() - expected.size());
  if (written == expected) return;
  const bool one = expected.size() == 1;
  Add(findings, Rule::kInnCheckDigits, position, attribute,
      *inn + ": the check digit" + (one ? " is " : "s are ") + expected + " for the " +
          (one ? "nine digits before it" : "ten digits before them") + ", not " +
          std::string(written) + "; one of the digits is wrong");
}

// The value written, or null.
const std::string* Given(const Written& written) { return written ? &*written : nullptr; }

const std::string* AttributeOf(const std::optional<PartyData>& party, std::string_view name) {
  return party ? party->Find(name) : nullptr;
}

bool IsPhone(std::string_view text) {
  return text.size() > 1 && text[0] == '+' && AllDigits(text.substr(1));
}

// name@domain: one @ between two parts, nothing in either that is space or a control.
bool IsEmail(std::string_view text) {
  const size_t at = text.find('@');
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) > ' ' && c != '\x7F';
  });
  return printable && at != std::string_view::npos && at > 0 && at + 1 < text.size() &&
         text.find('@', at + 1) == std::string_view::npos;
}

// The phone as + and digits, from a number written as a user types it: 8 (916) 123-45-67
// or 9161234567 is +79161234567. Empty when it is no Russian number of 11 digits.
std::string PhoneMended(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (std::string_view("+ ()-.").find(c) == std::string_view::npos) {
      return {};
    }
  }
  if (digits.size() == 10 && digits[0] == '9') return "+7" + digits;
  if (digits.size() == 11 && (digits[0] == '8' || digits[0] == '7')) {
    return "+7" + digits.substr(1);
  }
  return {};
}

// The buyer's contact, a phone or an e-mail, as the data operator delivers the receipt to.
void CheckContact(const Written& contact, std::string_view attribute, Findings& findings) {
  if (!contact || contact->empty()) return;
  const size_t characters = CodePointCount(*contact);
  if (characters > kMostContactCharacters) {
    Add(findings, Rule::kCustomerContact, 0, attribute,
        std::to_string(characters) + " characters; a buyer's contact has at most " +
            std::to_string(kMostContactCharacters));
  } else if (!IsPhone(*contact) && !IsEmail(*contact)) {
    const std::string mended = PhoneMended(*contact);
    Add(findings, Rule::kCustomerContact, 0, attribute,
        Quoted(*contact) + " is neither a phone written + and digits nor an e-mail " +
            "name@domain: the receipt cannot be delivered" +
            (mended.empty() ? " (write +79161234567 or buyer@example.ru)" : "; write " + mended));
  }
}

}  // namespace

void CheckParties(const Document& document, Findings& findings) {
  const bool blank = document.cashier && IsBlank(*document.cashier);
  if (!document.cashier || blank) {
    Add(findings, Rule::kCashierGiven, 0, "CashierName",
        std::string(blank ? "empty" : "missing") +
            "; a register prints the cashier on every receipt");
  }
  CheckLength(document.cashier, kMostCashierCharacters, Rule::kCashierLength, 0, "CashierName",
              findings);
  CheckInn(Given(document.cashierInn), kCashier, 0, "CashierINN", findings);
  CheckInn(AttributeOf(document.customer, "INN"), kBuyer, 0, "CustomerDetail.INN", findings);
  CheckContact(document.customerEmail, "CustomerEmail", findings);
  CheckContact(document.customerPhone, "CustomerPhone", findings);
  CheckInn(AttributeOf(document.vendor, "VendorINN"), kSupplier, 0, "VendorData.VendorINN",
           findings);
}

void CheckAgent(const Document& document, const Position& position, size_t number,
                Findings& findings) {
  CheckInn(AttributeOf(position.vendor, "VendorINN"), kSupplier, number, "VendorData.VendorINN",
           findings);
  if (!position.calculationAgent) return;
  const Labelled* kind = FindRow(kAgentKinds, position.calculationAgent);
  if (kind == nullptr) {
    Add(findings, Rule::kKnownAgentKind, number, "CalculationAgent",
        Quoted(*position.calculationAgent) + " is not " + std::string(kAgentKindsExpected));
  }
  // The position's own supplier, or the receipt's when it names none.
  const std::optional<PartyData>& vendor = position.vendor ? position.vendor : document.vendor;
  const std::string* inn = AttributeOf(vendor, "VendorINN");
  if (inn == nullptr || inn->empty()) {
    Add(findings, Rule::kAgentVendorInn, number, "VendorData.VendorINN",
        "missing; a position an agent sells (CalculationAgent " +
            Shown(*position.calculationAgent) + ") gives its supplier's ИНН in VendorData");
  }
  const std::string* phone = AttributeOf(vendor, "VendorPhone");
  if (kind != nullptr && kind - kAgentKinds < static_cast<std::ptrdiff_t>(kPaymentAgentKinds) &&
      (phone == nullptr || phone->empty())) {
    Add(findings, Rule::kAgentVendorPhone, number, "VendorData.VendorPhone",
        "missing; a position a payment agent or subagent sells (CalculationAgent 0 to 3, here " +
            std::string(kind->spelling) + ") gives its supplier's phone in VendorData");
  }
}

}  // namespace orvane::host
