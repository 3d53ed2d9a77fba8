/*
 * Tallies a log's records and documents into counters laid out like the tables of dimensions built
 * here. MakeDimensions fixes the rows, and the enums name their places, so the two must change
 * together. A record enters through AddRecord and its document through AddDocument or AddChecked;
 * a receipt or correction goes on to AddCheckPackage, which hands each position to AddPosition and
 * a correction's data to AddCorrection. AddRecord has to come before AddChecked for the same
 * record, because it decides whether a document is due. The two sinks at the end feed records into
 * these calls as a log is read.
 */
#include "host/coverage/coverage.h"

#include <algorithm>
#include <iterator>

#include "host/logs/log_records.h"
#include "host/receipts/receipt_records.h"
#include "host/receipts/receipt_values.h"

namespace orvane::host {
namespace {

// The dimensions by their place in CoverageDimensions().
enum DimensionIndex : size_t {
  // The order must be that of the push_back calls in MakeDimensions: Count uses these numbers as
  // indexes into counts_ without a bounds check, so a dimension inserted in one place alone would
  // shift the counts of all that follow it.
  kDocument,
  kOperation,
  kOperationType,
  kTaxationSystem,
  kPaymentKind,
  kReceiptFeature,
  kVat,
  kPaymentMethod,
  kSubject,
  kMeasure,
  kAgent,
  kPositionFeature,
  kCorrectionType,
  kCorrectionNumber,
  kCombination,
};

// AddDocument casts a DocumentKind straight to a row, so the first three rows of "Document" rely
// on the order of that enum, and the unread row has to stay fourth.
constexpr size_t kUnread = 3;  // after the three kinds of document
// Operations() adds its "other" row right after the table's rows, so the table's size is that
// row's index.
constexpr size_t kOtherOperation = std::size(kTracedOperations);

// These three enums number the rows of "Receipt", "Position" and "CorrectionData.Number" as
// MakeDimensions writes them.
enum ReceiptFeature : size_t { kSeveralKinds, kChange };
enum PositionFeature : size_t { kMarked, kFractional, kDiscounted, kWeighed };
enum CorrectionNumber : size_t { kNumberGiven, kNumberMissing };
// The combinations after the returns, one for each payment kind.
enum Combination : size_t {
  // Combinations() begins with one return row for each payment kind, so the named ones start at
  // the size of that table: with five kinds they would start at row 5. The names after it follow
  // the order of the list inserted there.
  kAdvanceAndCredit = std::size(kPaymentKinds),
  kCorrectionByOrder,
  kSeveralKindsWithChange,
  kMarkedWithVat,
  kMarkedPart,
  kMarkedReturned,
  kAgentWithSupplier,
  kReducedVatSimplified,
};

constexpr std::string_view kReturn = "2";  // OperationType: a return of income
constexpr std::string_view kByOrder = "1";  // CorrectionData's Type
constexpr std::string_view kAdvance = "3";  // PaymentMethod
constexpr std::string_view kCreditPayment = "7";
// A quantity of 1.5 is held as 1,500,000, so the remainder by this number tells whether it is
// whole.
constexpr int64_t kWhole = 1'000'000;  // a quantity's millionths

// A dimension of an enumeration: a row for each value of its table, then one for an element
// without the attribute and one for a value the table lacks.
template <typename Row, size_t kRows>
Dimension Enumeration(std::string_view name, std::string_view section,
                      std::string_view counted, const Row (&table)[kRows]) {
  // ValueIndex relies on this layout: the table's rows in their own order, then "missing", then
  // "other". The last two are marked as no scenario, so their zeros are not reported as gaps.
  Dimension dimension{name, section, counted, {}, false};
  for (const Row& row : table) {
    dimension.values.push_back({std::string(row.spelling), std::string(row.label), true});
  }
  dimension.values.push_back({"missing", "without the attribute", false});
  dimension.values.push_back({"other", "a value the register does not know", false});
  return dimension;
}

// The row of a written value in a dimension made by Enumeration.
template <typename Row, size_t kRows>
size_t ValueIndex(const Row (&table)[kRows], const Written& written) {
  // For a table of 6 rows an absent attribute gives 6, an unknown spelling 7, and a known one its
  // offset from the table's start, 0 to 5.
  if (!written) return kRows;
  const Row* row = FindSpelling(table, *written);
  return row == nullptr ? kRows + 1 : static_cast<size_t>(row - std::begin(table));
}

// Rows follow kTracedOperations, because AddRecord takes the offset of the operation found in that
// table as the row.
Dimension Operations() {
  Dimension dimension{"Operation", "documents", "records", {}, false};
  for (const TracedOperation& operation : kTracedOperations) {
    dimension.values.push_back({std::string(operation.method), std::string(operation.title)});
  }
  dimension.values.push_back({"other", "a header the component does not write", false});
  return dimension;
}

// There is no "missing" or "other" row: AddCheckPackage counts by the index of a kind in the
// table, and a receipt without payments adds nothing here.
Dimension PaymentKinds() {
  Dimension dimension{"Payments", "receipts", "receipts", {}, false};
  for (const PaymentKind& kind : kPaymentKinds) {
    dimension.values.push_back({std::string(kind.attribute), std::string(kind.label)});
  }
  return dimension;
}

// The return rows come first so that the index of a payment kind is also its row here, which
// AddCheckPackage uses without any offset.
Dimension Combinations() {
  Dimension dimension{"Combination", "combinations", "receipts", {}, true};
  for (const PaymentKind& kind : kPaymentKinds) {
    dimension.values.push_back({"return-" + std::string(kind.attribute),
                                "ВОЗВРАТ ПРИХОДА · " + std::string(kind.label)});
  }
  dimension.values.insert(
      dimension.values.end(),
      {{"advance-and-credit", "АВАНС (3) and ОПЛАТА КРЕДИТА (7), pairs of receipts"},
       {"correction-by-order", "ПО ПРЕДПИСАНИЮ with the order's Number"},
       {"several-kinds-with-change", "several payment kinds and СДАЧА"},
       {"marked-with-vat", "marked goods at a VAT rate above 0"},
       {"marked-part", "a part of a marked pack (FractionalQuantity)"},
       {"marked-returned", "ВОЗВРАТ ПРИХОДА of marked goods"},
       {"agent-with-supplier", "CalculationAgent with the supplier's VendorINN"},
       {"reduced-vat-simplified", "VAT 5 or 7 (5/105, 7/107) under УСН"}});
  return dimension;
}

// Dimensions of one section stand next to each other, since the printed report starts a new
// heading whenever the section changes.
std::vector<Dimension> MakeDimensions() {
  std::vector<Dimension> dimensions;
  dimensions.push_back({"Document", "documents", "documents",
                        {{"receipt", "КАССОВЫЙ ЧЕК"},
                         {"correction", "КАССОВЫЙ ЧЕК КОРРЕКЦИИ"},
                         {"text", "a text document"},
                         {"unread", "no XML, another root or too large to read", false}},
                        true});
  dimensions.push_back(Operations());
  dimensions.push_back(Enumeration("OperationType", "receipts", "receipts", kOperations));
  dimensions.push_back(Enumeration("TaxationSystem", "receipts", "receipts", kTaxationSystems));
  dimensions.push_back(PaymentKinds());
  dimensions.push_back({"Receipt", "receipts", "receipts",
                        {{"several-kinds", "paid in several payment kinds"},
                         {"change", "СДАЧА: the cash pays change"}},
                        true});
  dimensions.push_back(Enumeration("VATRate", "positions", "positions", kVatRates));
  dimensions.push_back(Enumeration("PaymentMethod", "positions", "positions", kPaymentMethods));
  dimensions.push_back(Enumeration("CalculationSubject", "positions", "positions", kSubjects));
  dimensions.push_back(Enumeration("MeasureOfQuantity", "positions", "positions", kMeasures));
  dimensions.push_back(Enumeration("CalculationAgent", "positions", "positions", kAgentKinds));
  dimensions.push_back({"Position", "positions", "positions",
                        {{"marked", "with a MarkingCode"},
                         {"fractional", "a part of a pack (FractionalQuantity)"},
                         {"discounted", "with a DiscountAmount"},
                         {"weighed", "a quantity that is not whole"}},
                        true});
  dimensions.push_back(
      Enumeration("CorrectionData.Type", "corrections", "corrections", kCorrectionTypes));
  dimensions.push_back({"CorrectionData.Number", "corrections", "corrections",
                        {{"given", "with the order's number"}, {"missing", "without one"}},
                        true});
  dimensions.push_back(Combinations());
  return dimensions;
}

// An absent value is among none of them.
template <size_t kCount>
bool IsAmong(const Written& written, const std::string_view (&values)[kCount]) {
  return written && std::find(std::begin(values), std::end(values), *written) != std::end(values);
}

// A payment with no readable value counts as zero, and so as not paid, like a zero or negative
// one.
bool Paid(const Number& payment) { return payment.value().value_or(0) > 0; }

// The change a receipt gives: what its cash pays beyond what the other payments leave due;
// none when an amount or a payment does not read.
int64_t Change(const Document& document) {
  // In kopecks: positions of 100,000 with 30,000 paid electronically leave 70,000 due, and cash of
  // 100,000 then gives 30,000 of change.
  int64_t total = 0;
  for (const Position& position : document.positions) {
    const std::optional<int64_t> amount = position.amount.value();
    if (!amount || *amount < 0) return 0;
    total += *amount;  // each within kMostKopecks, and the sum kept there: no overflow
    if (total > kMostKopecks) return 0;
  }
  // A payment that is written but does not read makes the change unknown, while one left out is
  // simply zero in the sums below.
  for (const PaymentKind& kind : kPaymentKinds) {
    const Number& payment = document.payments.*kind.field;
    if (payment.written && !payment.value()) return 0;
  }
  const Payments& payments = document.payments;
  // each payment within kMostKopecks: no overflow
  const int64_t nonCash = payments.electronic.value().value_or(0) +
                          payments.prepayment.value().value_or(0) +
                          payments.postpayment.value().value_or(0) +
                          payments.barter.value().value_or(0);
  const int64_t due = total - nonCash;
  const int64_t cash = payments.cash.value().value_or(0);
  // When the other payments already exceed the total, due is negative and no change is reported,
  // rather than all the cash and more.
  return due >= 0 && cash > due ? cash - due : 0;
}

// The root element has to fit the kind the record gave: a text document under a receipt's header
// counts as unread.
bool Understood(DocumentKind kind, const Document& document) {
  return document.root == (kind == DocumentKind::kText ? "Document" : "CheckPackage");
}

}  // namespace

// Built on the first call and kept for the rest of the program, so references to its rows and the
// indexes held by Requirement stay valid.
const std::vector<Dimension>& CoverageDimensions() {
  static const std::vector<Dimension> dimensions = MakeDimensions();
  return dimensions;
}

// One zeroed counter for each row, those that are no scenario included, so that every index
// ValueIndex can return has a place.
Coverage::Coverage() {
  for (const Dimension& dimension : CoverageDimensions()) {
    counts_.emplace_back(dimension.values.size(), 0);
  }
}

// The flag set here is what AddChecked consults. It is replaced with each record, so a document
// still due from the record before is dropped.
void Coverage::AddRecord(std::string_view header) {
  ++records_;
  const TracedOperation* operation = TracedOperationOf(header);
  documentDue_ = operation != nullptr && operation->kind;
  Count(kOperation, operation == nullptr ? kOtherOperation
                                         : static_cast<size_t>(operation - kTracedOperations));
}

// An unread document adds to the "Document" dimension alone; text documents stop there too, as
// they have no payments or positions to count.
void Coverage::AddDocument(DocumentKind kind, const Document* document) {
  if (document == nullptr || !Understood(kind, *document)) {
    Count(kDocument, kUnread);
    return;
  }
  Count(kDocument, static_cast<size_t>(kind));
  if (kind != DocumentKind::kText) AddCheckPackage(kind, *document);
}

// With no record added, every document is taken, as for a file read on its own. Once there are
// records, the flag is cleared after one document, so a second one under the same header is not
// counted.
void Coverage::AddChecked(const CheckedDocument& checked) {
  if (records_ > 0 && !documentDue_) return;
  documentDue_ = false;
  AddDocument(checked.kind, checked.understood ? &checked.reading.document : nullptr);
}

void Coverage::AddCheckPackage(DocumentKind kind, const Document& document) {
  Count(kOperationType, ValueIndex(kOperations, document.operationType));
  Count(kTaxationSystem, ValueIndex(kTaxationSystems, document.taxationSystem));
  // An absent operation type compares unequal, so such a receipt is not taken for a return.
  const bool returned = document.operationType == kReturn;
  size_t kinds = 0;
  for (size_t index = 0; index < std::size(kPaymentKinds); ++index) {
    // A receipt paid in cash and electronically adds one to each kind's row, so the rows of
    // "Payments" may sum to more than the receipts.
    if (!Paid(document.payments.*kPaymentKinds[index].field)) continue;
    ++kinds;
    Count(kPaymentKind, index);
    if (returned) Count(kCombination, index);
  }
  const bool change = Change(document) > 0;
  if (kinds > 1) Count(kReceiptFeature, kSeveralKinds);
  if (change) Count(kReceiptFeature, kChange);
  if (kinds > 1 && change) Count(kCombination, kSeveralKindsWithChange);
  bool advance = false;
  bool creditPayment = false;
  for (const Position& position : document.positions) {
    AddPosition(document, position);
    advance = advance || position.paymentMethod == kAdvance;
    creditPayment = creditPayment || position.paymentMethod == kCreditPayment;
  }
  // A bool adds 0 or 1, so a receipt counts once however many of its positions are advances or
  // credit payments.
  advances_ += advance;
  creditPayments_ += creditPayment;
  // Set, not incremented: the row holds the number of pairs that the receipts so far can form.
  // After 3 receipts with an advance and 2 with a credit payment it is 2. The receipts are not
  // matched with each other by content.
  counts_[kCombination][kAdvanceAndCredit] = std::min(advances_, creditPayments_);
  if (kind == DocumentKind::kCorrection) AddCorrection(document);
}

// The five enumerated dimensions get exactly one count each per position, in "missing" or "other"
// if need be; features and combinations are counted only where they apply.
void Coverage::AddPosition(const Document& document, const Position& position) {
  Count(kVat, ValueIndex(kVatRates, position.vatRate));
  Count(kPaymentMethod, ValueIndex(kPaymentMethods, position.paymentMethod));
  Count(kSubject, ValueIndex(kSubjects, position.subject));
  Count(kMeasure, ValueIndex(kMeasures, position.measure));
  Count(kAgent, ValueIndex(kAgentKinds, position.calculationAgent));
  const bool marked = position.markingCode.has_value();
  const std::optional<int64_t> quantity = position.quantity.value();
  if (marked) Count(kPositionFeature, kMarked);
  if (position.fraction) Count(kPositionFeature, kFractional);
  if (position.discount.value().value_or(0) != 0) Count(kPositionFeature, kDiscounted);
  // 1,500,000 leaves 500,000 and counts as weighed; 2,000,000 leaves 0 and does not. A quantity
  // that does not read is skipped.
  if (quantity && *quantity % kWhole != 0) Count(kPositionFeature, kWeighed);
  // Null for an absent or unknown rate, hence the checks before each use below.
  const VatRate* rate = FindRow(kVatRates, position.vatRate);
  if (marked && rate != nullptr && rate->percent > 0) Count(kCombination, kMarkedWithVat);
  if (marked && position.fraction) Count(kCombination, kMarkedPart);
  if (marked && document.operationType == kReturn) Count(kCombination, kMarkedReturned);
  const bool supplier = position.vendor && position.vendor->Find("VendorINN") != nullptr;
  if (position.calculationAgent && supplier) Count(kCombination, kAgentWithSupplier);
  if (rate != nullptr && OfSimplifiedSystemsOnly(*rate) &&
      IsAmong(document.taxationSystem, kSimplifiedSystems)) {
    Count(kCombination, kReducedVatSimplified);
  }
}

// A correction without its data element still counts, as "missing" in both dimensions, so each of
// them sums to the number of corrections understood.
void Coverage::AddCorrection(const Document& document) {
  const Written none;
  const CorrectionData* correction = document.correction ? &*document.correction : nullptr;
  Count(kCorrectionType, ValueIndex(kCorrectionTypes, correction ? correction->type : none));
  // An empty number is treated as none given. When this is true the pointer is known to be set,
  // which the last line depends on.
  const bool numbered = correction && correction->number && !correction->number->empty();
  Count(kCorrectionNumber, numbered ? kNumberGiven : kNumberMissing);
  if (numbered && correction->type == kByOrder) Count(kCombination, kCorrectionByOrder);
}

// The record is counted before it is handed on, so that the reader behind `next` finds the due
// flag already set when it calls AddChecked. Record number 0 is passed on uncounted, and the
// result of `next` is returned as it is. The sink holds a reference, so `coverage` must outlive
// it.
RecordSink CountingRecords(Coverage& coverage, RecordSink next) {
  return [&coverage, next = std::move(next)](const LogRecord& record, size_t number) {
    if (number > 0) coverage.AddRecord(record.header);
    return next(record, number);
  };
}

RecordSink CoverageRecords(Coverage& coverage) {
  // The string lives in the closure and is passed to DocumentText for one record after another.
  // `coverage` is held by reference and must outlive the sink, which returns true in every case
  // and so never stops the reading.
  return [&coverage, text = std::string()](const LogRecord& record, size_t number) mutable {
    if (number == 0) return true;  // text before the first record belongs to no operation
    // Counted before the kind is looked up, so operations without a document still reach their
    // row.
    coverage.AddRecord(record.header);
    const std::optional<DocumentKind> kind = DocumentKindOf(record);
    if (!kind) return true;
    if (!record.refused.empty() || record.unended) {  // as check finds it: not read
      coverage.AddDocument(*kind, nullptr);
      return true;
    }
    const DocumentReading reading = ReadDocument(DocumentText(record, text));
    // A document with a reading problem is passed as null and lands in the unread row instead of
    // being counted from partial contents.
    coverage.AddDocument(*kind, reading.problem.empty() ? &reading.document : nullptr);
    return true;
  };
}

}  // namespace orvane::host
