#include "host/receipts/receipt_records.h"

#include <algorithm>
#include <iterator>

#include "host/logs/files.h"
#include "host/logs/log_records.h"
#include "host/logs/visible_text.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The operation of a record that carries a document, or null.
const TracedOperation* OperationOf(const std::string& header) {
  const TracedOperation* operation = TracedOperationOf(header);
  return operation != nullptr && operation->kind ? operation : nullptr;
}

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - end.size(), [](char a, char b) {
           return (a | 0x20) == (b | 0x20);
         });
}

CheckedDocument CheckedText(std::string_view text, std::optional<DocumentKind> expected) {
  CheckedDocument checked = CheckDocument(text, expected);
  checked.fingerprint = TextFingerprint(text);
  return checked;
}

// A record whose document cannot be checked, as a document with that one finding.
CheckedDocument Unchecked(DocumentKind kind, Rule rule, std::string text) {
  CheckedDocument checked;
  checked.kind = kind;
  checked.findings.push_back({rule, 0, "", std::move(text)});
  return checked;
}

CheckedDocument TooLargeToCheck(const LogRecord& record, DocumentKind kind) {
  return Unchecked(kind, Rule::kRecordHeld,
                   record.refused +
                       ": its document is not checked; the component's documents are far "
                       "smaller, so look for what wrote this much into the log (a file "
                       "appended to it, or a document run on past its end)");
}

// The last record, which the log ends inside: not a fault of its document, which may still
// be being written.
CheckedDocument Unended(DocumentKind kind) {
  return Unchecked(kind, Rule::kRecordUnended,
                   "the log ends inside this record: it is incomplete, and may still be being "
                   "written; its document is not checked (check the log again once the "
                   "application has finished writing it)");
}

// Lines under the header of an operation that carries no document: most likely the rest of
// a document whose text holds a line that looks like a header, which the log cannot tell
// from one.
CheckedDocument LinesWithoutDocument(const LogRecord& record, size_t lastDocument) {
  const size_t count = DocumentLineCount(record);
  const std::string lines = std::to_string(count) + (count == 1 ? " line" : " lines");
  const std::string owner =
      lastDocument > 0 ? "the rest of record " + std::to_string(lastDocument) + "'s document"
                       : "the rest of a document";
  return Unchecked(DocumentKind::kReceipt, Rule::kLinesWithoutDocument,
                   lines + " under the header of \"" + VisibleText(HeaderTitle(record.header)) +
                       "\", an operation that carries no document: most likely " + owner +
                       ", split where a text value holds a line like a header; keep such "
                       "lines (15 hyphens, a title, 17 hyphens) out of the document's values");
}

// Every document line is empty: the bytes are CR LF pairs alone.
bool AllLinesEmpty(const LogRecord& record) {
  return record.documentBytes.find_first_not_of("\r\n") == std::string::npos;
}

}  // namespace

const TracedOperation* TracedOperationOf(std::string_view header) {
  const std::string_view title = HeaderTitle(header);
  const auto operation =
      std::find_if(std::begin(kTracedOperations), std::end(kTracedOperations),
                   [&](const TracedOperation& o) { return o.title == title; });
  return operation == std::end(kTracedOperations) ? nullptr : operation;
}

// FNV-1a of 64 bits: short, quick, and the same on every build.
uint64_t TextFingerprint(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
  return hash;
}

std::optional<DocumentKind> DocumentKindOf(const LogRecord& record) {
  const TracedOperation* operation = OperationOf(record.header);
  if (operation == nullptr) return std::nullopt;
  return operation->kind;
}

RecordSink CheckedRecords(DocumentSink sink, DocumentCount& count) {
  return [sink = std::move(sink), &count, lastDocument = size_t{0},
          text = std::string()](const LogRecord& record, size_t number) mutable {
    if (number == 0) return true;  // text before the first record belongs to no operation
    const TracedOperation* operation = OperationOf(record.header);
    if (operation == nullptr) {
      ++count.withoutDocument;
      if (!record.refused.empty()) {
        return sink(TooLargeToCheck(record, DocumentKind::kReceipt), number,
                    HeaderTitle(record.header));
      }
      if (record.unended) {
        return sink(Unended(DocumentKind::kReceipt), number, HeaderTitle(record.header));
      }
      if (AllLinesEmpty(record)) {
        lastDocument = 0;  // lines after this record are no longer the document's
        return true;
      }
      return sink(LinesWithoutDocument(record, lastDocument), number, HeaderTitle(record.header));
    }
    ++count.documents;
    lastDocument = number;
    if (!record.refused.empty()) {
      return sink(TooLargeToCheck(record, *operation->kind), number, operation->method);
    }
    if (record.unended) return sink(Unended(*operation->kind), number, operation->method);
    return sink(CheckedText(DocumentText(record, text), *operation->kind), number,
                operation->method);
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
  sink(CheckedText(ToUtf8(FromUtf8(text)), std::nullopt), 1, {});
  return std::nullopt;
}

}  // namespace orvane::host
