// The values a register knows for a receipt's enumerations, and how its slip names them.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "unicode/utf.h"

namespace orvane::host {

// The labels below are of letters, digits and signs that take a column each on a terminal:
// their columns are their characters, counted while compiling, so that a slip need not
// measure them.

struct VatRate {
  constexpr VatRate(std::string_view spelling, int percent, std::string_view replacedBy,
                    std::string_view label, std::string_view sumLabel)
      : spelling(spelling),
        percent(percent),
        replacedBy(replacedBy),
        label(label),
        sumLabel(sumLabel),
        labelColumns(CodePointCount(label)),
        sumLabelColumns(CodePointCount(sumLabel)) {}

  std::string_view spelling;    // as VATRate writes it
  int percent;                  // the rate of the tax inside the amount; -1 for none
  std::string_view replacedBy;  // not empty: no longer in force, but still seen in tests
  std::string_view label;       // on the slip, after the position
  std::string_view sumLabel;    // on the slip, the tax of all positions at the rate
  size_t labelColumns;
  size_t sumLabelColumns;
};

inline constexpr VatRate kVatRates[] = {
    {"none", -1, "", "БЕЗ НДС", "СУММА БЕЗ НДС"},
    {"0", 0, "", "НДС 0%", "СУММА С НДС 0%"},
    {"5", 5, "", "НДС 5%", "СУММА НДС 5%"},
    {"7", 7, "", "НДС 7%", "СУММА НДС 7%"},
    {"10", 10, "", "НДС 10%", "СУММА НДС 10%"},
    {"20", 20, "", "НДС 20%", "СУММА НДС 20%"},
    {"22", 22, "", "НДС 22%", "СУММА НДС 22%"},
    {"5/105", 5, "", "НДС 5/105", "СУММА НДС 5/105"},
    {"7/107", 7, "", "НДС 7/107", "СУММА НДС 7/107"},
    {"10/110", 10, "", "НДС 10/110", "СУММА НДС 10/110"},
    {"20/120", 20, "", "НДС 20/120", "СУММА НДС 20/120"},
    {"22/122", 22, "", "НДС 22/122", "СУММА НДС 22/122"},
    {"18", 18, "20", "НДС 18%", "СУММА НДС 18%"},
    {"18/118", 18, "20/120", "НДС 18/118", "СУММА НДС 18/118"},
};

// A value as written and the words the slip prints for it.
struct Labelled {
  constexpr Labelled(std::string_view spelling, std::string_view label)
      : spelling(spelling), label(label), labelColumns(CodePointCount(label)) {}

  std::string_view spelling;
  std::string_view label;
  size_t labelColumns;
};

// OperationType, printed below the receipt's kind.
inline constexpr Labelled kOperations[] = {
    {"1", "ПРИХОД"}, {"2", "ВОЗВРАТ ПРИХОДА"}, {"3", "РАСХОД"}, {"4", "ВОЗВРАТ РАСХОДА"}};

// CorrectionData's Type.
inline constexpr Labelled kCorrectionTypes[] = {{"0", "САМОСТОЯТЕЛЬНО"},
                                                {"1", "ПО ПРЕДПИСАНИЮ"}};

// PaymentMethod of a position, printed below it: what separates an advance from a sale.
inline constexpr Labelled kPaymentMethods[] = {
    {"1", "ПРЕДОПЛАТА 100%"}, {"2", "ПРЕДОПЛАТА"},
    {"3", "АВАНС"},           {"4", "ПОЛНЫЙ РАСЧЕТ"},
    {"5", "ЧАСТИЧНЫЙ РАСЧЕТ И КРЕДИТ"}, {"6", "ПЕРЕДАЧА В КРЕДИТ"},
    {"7", "ОПЛАТА КРЕДИТА"}};

// TaxationSystem, printed after СНО.
inline constexpr Labelled kTaxationSystems[] = {
    {"0", "ОСН"}, {"1", "УСН доход"}, {"2", "УСН доход - расход"},
    {"3", "ЕНВД"}, {"4", "ЕСХН"},     {"5", "ПСН"}};

// MeasureOfQuantity, printed after the quantity; 255 (another unit) names none. A code not
// here prints as written, as does the unit's name an older application sends.
inline constexpr Labelled kMeasures[] = {
    {"0", "шт"},      {"10", "г"},      {"11", "кг"},     {"12", "т"},      {"20", "см"},
    {"21", "дм"},     {"22", "м"},      {"30", "кв. см"}, {"31", "кв. дм"}, {"32", "кв. м"},
    {"40", "мл"},     {"41", "л"},      {"42", "куб. м"}, {"50", "кВт·ч"},  {"51", "Гкал"},
    {"70", "сутки"},  {"71", "час"},    {"72", "мин"},    {"73", "с"},      {"80", "Кбайт"},
    {"81", "Мбайт"},  {"82", "Гбайт"},  {"83", "Тбайт"},  {"255", ""}};

// CalculationSubject by the names of the fiscal data formats, each of kSubjectRanges once.
inline constexpr Labelled kSubjects[] = {
    {"1", "ТОВАР"},
    {"2", "ПОДАКЦИЗНЫЙ ТОВАР"},
    {"3", "РАБОТА"},
    {"4", "УСЛУГА"},
    {"5", "СТАВКА АЗАРТНОЙ ИГРЫ"},
    {"6", "ВЫИГРЫШ АЗАРТНОЙ ИГРЫ"},
    {"7", "ЛОТЕРЕЙНЫЙ БИЛЕТ"},
    {"8", "ВЫИГРЫШ ЛОТЕРЕИ"},
    {"9", "ПРЕДОСТАВЛЕНИЕ РИД"},
    {"10", "ПЛАТЕЖ"},
    {"11", "АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ"},
    {"12", "ВЫПЛАТА"},
    {"13", "ИНОЙ ПРЕДМЕТ РАСЧЕТА"},
    {"14", "ИМУЩЕСТВЕННОЕ ПРАВО"},
    {"15", "ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД"},
    {"16", "ИНЫЕ ПЛАТЕЖИ И ВЗНОСЫ"},
    {"17", "ТОРГОВЫЙ СБОР"},
    {"18", "КУРОРТНЫЙ СБОР"},
    {"19", "ЗАЛОГ"},
    {"20", "РАСХОД"},
    {"21", "ВЗНОСЫ НА ОПС ИП"},
    {"22", "ВЗНОСЫ НА ОПС"},
    {"23", "ВЗНОСЫ НА ОМС ИП"},
    {"24", "ВЗНОСЫ НА ОМС"},
    {"25", "ВЗНОСЫ НА ОСС"},
    {"26", "ПЛАТЕЖ КАЗИНО"},
    {"27", "ВЫДАЧА ДЕНЕЖНЫХ СРЕДСТВ"},
    {"30", "АТНМ"},
    {"31", "АТМ"},
    {"32", "ТНМ"},
    {"33", "ТМ"}};

// The attributes of AgentData and VendorData and how a slip names them; another attribute
// prints under its own name.
inline constexpr Labelled kPartyAttributes[] = {
    {"AgentOperation", "ОПЕРАЦИЯ АГЕНТА"},
    {"AgentPhone", "ТЕЛ. ПЛАТЕЖНОГО АГЕНТА"},
    {"PaymentProcessorPhone", "ТЕЛ. ОПЕРАТОРА ПО ПРИЕМУ ПЛАТЕЖЕЙ"},
    {"AcquirerOperatorPhone", "ТЕЛ. ОПЕРАТОРА ПЕРЕВОДА"},
    {"AcquirerOperatorName", "ОПЕРАТОР ПЕРЕВОДА"},
    {"AcquirerOperatorAddress", "АДРЕС ОПЕРАТОРА ПЕРЕВОДА"},
    {"AcquirerOperatorINN", "ИНН ОПЕРАТОРА ПЕРЕВОДА"},
    {"VendorName", "ПОСТАВЩИК"},
    {"VendorINN", "ИНН ПОСТАВЩИКА"},
    {"VendorPhone", "ТЕЛ. ПОСТАВЩИКА"}};

// The attributes of CustomerDetail a slip names; another prints under its own name.
inline constexpr Labelled kCustomerAttributes[] = {{"Info", "ПОКУПАТЕЛЬ"},
                                                   {"INN", "ИНН ПОКУПАТЕЛЯ"}};

// CalculationAgent, the agent's kind, printed after ПРИЗНАК АГЕНТА. The payment agents'
// kinds (0 to 3) give the supplier's phone.
inline constexpr Labelled kAgentKinds[] = {
    {"0", "БАНКОВСКИЙ ПЛАТЕЖНЫЙ АГЕНТ"}, {"1", "БАНКОВСКИЙ ПЛАТЕЖНЫЙ СУБАГЕНТ"},
    {"2", "ПЛАТЕЖНЫЙ АГЕНТ"},            {"3", "ПЛАТЕЖНЫЙ СУБАГЕНТ"},
    {"4", "ПОВЕРЕННЫЙ"},                 {"5", "КОМИССИОНЕР"},
    {"6", "АГЕНТ"}};
constexpr size_t kPaymentAgentKinds = 4;

// The row of a table whose first member is as written, or null.
template <typename Row, size_t kRows>
const Row* FindSpelling(const Row (&table)[kRows], std::string_view written) {
  const Row* row = std::find_if(std::begin(table), std::end(table),
                                [&](const Row& r) { return written == r.spelling; });
  return row == std::end(table) ? nullptr : row;
}

template <typename Row, size_t kRows>
const Row* FindRow(const Row (&table)[kRows], const std::optional<std::string>& written) {
  return written ? FindSpelling(table, *written) : nullptr;
}

// CalculationSubject: 1 to 27 and 30 to 33.
inline constexpr int kSubjectRanges[][2] = {{1, 27}, {30, 33}};
// The subjects of marked goods sold with their code: excise goods (31) and others (33).
inline constexpr std::string_view kSubjectsWithCode[] = {"31", "33"};
// The taxation systems under which VAT 5 % and 7 % exist, and the one abolished in 2021.
inline constexpr std::string_view kSimplifiedSystems[] = {"1", "2"};
inline constexpr std::string_view kAbolishedSystem = "3";
// VAT 5 % and 7 % (5/105 and 7/107 too), which only the simplified systems have.
constexpr bool OfSimplifiedSystemsOnly(const VatRate& rate) {
  return rate.percent == 5 || rate.percent == 7;
}

// Barcode's Type and the line the slip prints for it.
inline constexpr Labelled kBarcodeKinds[] = {
    {"EAN8", "ШТРИХКОД EAN-8"}, {"EAN13", "ШТРИХКОД EAN-13"},
    {"CODE39", "ШТРИХКОД CODE 39"}, {"QR", "QR-КОД"}};

// The lengths a register prints whole.
constexpr size_t kMostNameCharacters = 128;
constexpr size_t kMostCashierCharacters = 64;

}  // namespace orvane::host
