#include "host/reports/document_title.h"

#include "host/receipts/decimal.h"

namespace orvane::host {
namespace {

std::string_view KindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kReceipt: return "receipt";
    case DocumentKind::kCorrection: return "correction receipt";
    case DocumentKind::kText: return "text document";
  }
  return "document";
}

}  // namespace

std::string DocumentTitle(const CheckedDocument& checked, size_t record) {
  std::string title = "record " + std::to_string(record) + ", " + std::string(KindName(checked.kind));
  if (Unread(checked)) return title + ", not read";
  if (!checked.understood) return title + ", wrong root";
  if (checked.kind == DocumentKind::kText) return title;
  const std::optional<int64_t>& total = checked.totals.total;
  return title + ", total " + (total ? FormatMoney(*total) : std::string("unknown"));
}

std::string_view FileName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool Unread(const CheckedDocument& checked) { return !checked.reading.problem.empty(); }

}  // namespace orvane::host
