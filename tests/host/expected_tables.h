// What the platform expects to find in the component: the four properties and the 21
// driver methods with both their names. Written down here on their own, never read from the
// component, so that a wrong entry on its side shows up as a difference.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::host::testing {

enum class ValueKind { kString, kBool };

struct ExpectedProperty {
  std::u16string_view english;
  std::u16string_view russian;
  ValueKind kind;
};

inline constexpr ExpectedProperty kProperties[] = {
    {u"EquipmentType", u"ТипОборудования", ValueKind::kString},
    {u"Logging", u"Логирование", ValueKind::kBool},
    {u"OutputToConsole", u"ВыводитьВКонсоль", ValueKind::kBool},
    {u"LoggingFile", u"ФайлЛога", ValueKind::kString},
};

// Which call slot serves a method: the procedure slot, the function slot, both or neither.
enum Slots : uint8_t { kNeither = 0, kProc = 1, kFunc = 2, kBoth = kProc | kFunc };

struct ExpectedMethod {
  std::u16string_view english;
  std::u16string_view russian;
  long params;
  bool hasResult;
  Slots slots;
};

inline constexpr ExpectedMethod kMethods[] = {
    {u"Connect", u"Подключить", 1, true, kFunc},
    {u"Disconnect", u"Отключить", 1, false, kProc},
    {u"GetVersion", u"ПолучитьНомерВерсии", 0, true, kFunc},
    {u"GetDescription", u"ПолучитьОписание", 7, false, kProc},
    {u"GetMoreActions", u"ПолучитьДополнительныеДействия", 1, false, kProc},
    {u"GetParameters", u"ПолучитьПараметры", 1, false, kProc},
    {u"SetParameters", u"УстановитьПараметр", 2, true, kBoth},
    {u"TestDevice", u"ТестУстройства", 2, true, kFunc},
    {u"GetError", u"ПолучитьОшибку", 0, false, kNeither},
    {u"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса", 0, true, kFunc},
    {u"GetDriverDescription", u"ПолучитьОписаниеДрайвера", 1, false, kProc},
    {u"GetLineWidth", u"ПолучитьШиринуСтроки", 2, true, kFunc},
    {u"GetDataKKT", u"ПолучитьПараметрыККТ", 2, true, kFunc},
    {u"GetCurrentStatus", u"ПолучитьТекущееСостояние", 5, true, kFunc},
    {u"OperationFN", u"ОперацияФН", 3, true, kFunc},
    {u"OpenShift", u"ОткрытьСмену", 5, true, kFunc},
    {u"CloseShift", u"ЗакрытьСмену", 5, true, kFunc},
    {u"PrintCheckDepositExcavation", u"НапечататьЧекВнесенияВыемки", 3, true, kFunc},
    {u"CheckFiscalization", u"СформироватьЧек", 7, true, kFunc},
    {u"PrintTextDocument", u"НапечататьТекстовыйДокумент", 2, true, kFunc},
    {u"CorrectionCheckFiscalization", u"СформироватьЧекКоррекции", 6, true, kFunc},
};

// The only parameters with a default value (the empty string): TestDevice's two.
struct DefaultedParam {
  long method;
  long param;
};
inline constexpr DefaultedParam kDefaultedParams[] = {{7, 0}, {7, 1}};

inline constexpr long kPropertyCount = sizeof(kProperties) / sizeof(kProperties[0]);
inline constexpr long kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);

inline constexpr std::u16string_view kClassName = u"COrvane";
inline constexpr std::u16string_view kExtensionName = u"RivuvuvidIRI";
inline constexpr long kInfoVersion = 2000;

}  // namespace orvane::host::testing
