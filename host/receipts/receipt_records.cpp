#include "host/receipts/receipt_records.h"

#include <algorithm>
#include <iterator>

#include "host/logs/files.h"
#include "host/logs/log_records.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

struct DocumentOperation {
  std::string_view title;  // between the header's hyphens
  std::string_view method;
  DocumentKind kind;
};

constexpr DocumentOperation kDocumentOperations[] = {
    {"Фискализация чека", "CheckFiscalization", DocumentKind::kReceipt},
    {"Фискализация чека коррекции", "CorrectionCheckFiscalization", DocumentKind::kCorrection},
    {"Печать текста", "PrintTextDocument", DocumentKind::kText},
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const DocumentOperation* OperationOf(const std::string& header) {
  const std::string_view title = HeaderTitle(header);
  const auto operation =
      std::find_if(std::begin(kDocumentOperations), std::end(kDocumentOperations),
                   [&](const DocumentOperation& o) { return o.title == title; });
  return operation == std::end(kDocumentOperations) ? nullptr : operation;
}

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - end.size(), [](char a, char b) {
           return (a | 0x20) == (b | 0x20);
         });
}

}  // namespace

std::optional<DocumentKind> DocumentKindOf(const LogRecord& record) {
  const DocumentOperation* operation = OperationOf(record.header);
  if (operation == nullptr) return std::nullopt;
  return operation->kind;
}

RecordSink CheckedRecords(DocumentSink sink, DocumentCount& count) {
  return [sink = std::move(sink), &count](const LogRecord& record, size_t number) {
    if (number == 0) {  // text before the first record belongs to no operation
      count.textOutsideRecords = true;
      return true;
    }
    const DocumentOperation* operation = OperationOf(record.header);
    if (operation == nullptr) {
      ++count.withoutDocument;
      return true;
    }
    ++count.documents;
    return sink(CheckDocument(DocumentText(record), operation->kind), number, operation->method);
  };
}

bool IsDocumentFile(const std::string& path) { return EndsWithIgnoringCase(path, ".xml"); }

std::optional<ReadError> ReadDocumentFile(const std::string& path, const DocumentSink& sink,
                                          DocumentCount& count) {
  std::string bytes;
  if (auto error = ReadFileBytes(path, bytes)) return error;
  std::string_view text = bytes;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  ++count.documents;
  // Bytes that are not UTF-8 read as U+FFFD, as the log's reader makes them.
  sink(CheckDocument(ToUtf8(FromUtf8(text)), std::nullopt), 1, {});
  return std::nullopt;
}

}  // namespace orvane::host
