// The operations the component traces, as the headers of its log name them: what tells a
// log's records apart, and the encoding a log is in.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

namespace orvane::host {

// The document a record carries.
enum class DocumentKind { kReceipt, kCorrection, kText };

// An operation the component traces: the title between its header's hyphens (in UTF-8), its
// method and the kind of document its record carries, if any.
struct TracedOperation {
  std::string_view title;
  std::string_view method;
  std::optional<DocumentKind> kind;
};

inline constexpr TracedOperation kTracedOperations[] = {
    {"Открытие смены", "OpenShift", std::nullopt},
    {"Закрытие смены", "CloseShift", std::nullopt},
    {"Выполненна операция выемки(внесения)", "PrintCheckDepositExcavation", std::nullopt},
    {"Фискализация чека", "CheckFiscalization", DocumentKind::kReceipt},
    {"Фискализация чека коррекции", "CorrectionCheckFiscalization", DocumentKind::kCorrection},
    {"Печать текста", "PrintTextDocument", DocumentKind::kText},
};

// The traced operation of a title, or null for one the component never writes.
inline const TracedOperation* TracedOperationTitled(std::string_view title) {
  const auto operation =
      std::find_if(std::begin(kTracedOperations), std::end(kTracedOperations),
                   [title](const TracedOperation& o) { return o.title == title; });
  return operation == std::end(kTracedOperations) ? nullptr : operation;
}

}  // namespace orvane::host
