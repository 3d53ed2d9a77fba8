// The 21 driver methods: names, parameter counts, defaults and return flags.
#include "component/host_value.h"
#include "registry/names.h"
#include "registry/registry.h"

namespace orvane {

namespace {

// A name's position is its method number, so the order must match MethodNumber and kMethodShapes.
// A name left out would still compile, shifting those after it and leaving a null pointer at the
// end.
constexpr const WCHAR_T* kEnglishNames[kMethodCount] = {
    u"Connect",
    u"Disconnect",
    u"GetVersion",
    u"GetDescription",
    u"GetMoreActions",
    u"GetParameters",
    u"SetParameters",
    u"TestDevice",
    u"GetError",
    u"GetInterfaceRevision",
    u"GetDriverDescription",
    u"GetLineWidth",
    u"GetDataKKT",
    u"GetCurrentStatus",
    u"OperationFN",
    u"OpenShift",
    u"CloseShift",
    u"PrintCheckDepositExcavation",
    u"CheckFiscalization",
    u"PrintTextDocument",
    u"CorrectionCheckFiscalization",
};

// Same order as the English names: index 7 is TestDevice there and its Russian name here. A
// swapped pair would make a Russian name resolve to a different method.
constexpr const WCHAR_T* kRussianNames[kMethodCount] = {
    u"Подключить",
    u"Отключить",
    u"ПолучитьНомерВерсии",
    u"ПолучитьОписание",
    u"ПолучитьДополнительныеДействия",
    u"ПолучитьПараметры",
    u"УстановитьПараметр",
    u"ТестУстройства",
    u"ПолучитьОшибку",
    u"ПолучитьРевизиюИнтерфейса",
    u"ПолучитьОписаниеДрайвера",
    u"ПолучитьШиринуСтроки",
    u"ПолучитьПараметрыККТ",
    u"ПолучитьТекущееСостояние",
    u"ОперацияФН",
    u"ОткрытьСмену",
    u"ЗакрытьСмену",
    u"НапечататьЧекВнесенияВыемки",
    u"СформироватьЧек",
    u"НапечататьТекстовыйДокумент",
    u"СформироватьЧекКоррекции",
};

constexpr NameTable kMethods = {kEnglishNames, kRussianNames, kMethodCount};

// The default of TestDevice's two parameters: the library's own constant, never the host's.
constexpr WCHAR_T kEmptyDefault[] = u"";

// Guards the direct indexing of kMethodShapes; the name lookups check their range in NameOf.
bool InTable(long number) { return number >= 0 && number < kMethodCount; }

}  // namespace

long FindMethodNumber(const WCHAR_T* name) { return FindName(kMethods, name); }

const WCHAR_T* MethodName(long number, long alias) { return NameOf(kMethods, number, alias); }

long MethodParamCount(long number) {
  // 0 stands both for a number outside the table and for a method without parameters, such as
  // GetVersion.
  return InTable(number) ? kMethodShapes[number].paramCount : 0;
}

bool MethodHasResult(long number) { return InTable(number) && kMethodShapes[number].hasResult; }

bool MethodParamDefault(long number, long param, tVariant* value) {
  if (!value) return false;
  // Set before the checks, so a refused request still leaves the value empty rather than holding
  // what was there.
  value->vt = VTYPE_EMPTY;
  if (number != kTestDevice || (param != 0 && param != 1)) return false;
  // The cast is needed only because the field is not const. The text is static, so nothing is
  // allocated for it and it must not be written to or freed.
  value->pwstrVal = const_cast<WCHAR_T*>(kEmptyDefault);
  value->wstrLen = 0;
  value->vt = VTYPE_PWSTR;
  return true;
}

}  // namespace orvane
