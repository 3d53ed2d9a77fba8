#include "host/receipts/receipt_records.h"

#include <algorithm>
#include <new>

#include "host/logs/files.h"
#include "host/logs/log_records.h"
#include "host/logs/memory_budget.h"
#include "host/logs/visible_text.h"
#include "host/logs/xml_encoding.h"

namespace orvane::host {
namespace {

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

CheckedDocument TooLargeToJudge(DocumentKind kind, size_t bytes, std::string_view where) {
  return Unchecked(kind, Rule::kRecordHeld,
                   "too large to judge: reading its document (" + std::to_string(bytes) +
                       " bytes " + std::string(where) + ") would take more than " +
                       std::to_string(kDocumentBudgetPerByte) + " times that, or more memory "
                       "than there is; the component's documents are far smaller, so look for "
                       "what wrote this much");
}

// What reading a document of `bytes` may take beside its text of `textBytes`. The text counts
// as the document's own whether it was decoded into new room or into room kept from the record
// before; of the rest, half is left for what the taker draws of the document read (a slip, its
// JSON, a report of it), which holds about what the document holds.
size_t BesideText(size_t bytes, size_t textBytes) {
  const size_t rest = DocumentBudget(bytes) - kDocumentBudgetFloor;
  return (rest - std::min(textBytes, rest)) / 2 + kDocumentBudgetFloor;
}

// The document checked within its budget; where it would take more, or the memory runs out on
// the way, a document with that one finding in its place, so that the next record is read as
// usual. What was made of the document is let go first, and the room its text took.
CheckedDocument JudgedDocument(const LogRecord& record, DocumentKind kind, std::string& text) {
  const size_t bytes = record.documentBytes.size();
  try {
    const std::string_view document = DocumentText(record, text);
    const MemoryBudget budget(BesideText(bytes, document.size()));
    return CheckedText(document, kind);
  } catch (const std::bad_alloc&) {
    std::string().swap(text);
  }
  return TooLargeToJudge(kind, bytes, "in the log");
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
  return TracedOperationTitled(HeaderTitle(header));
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
    return sink(JudgedDocument(record, *operation->kind, text), number, operation->method);
  };
}

bool IsDocumentFile(const std::string& path) { return EndsWithIgnoringCase(path, ".xml"); }

std::optional<ReadError> ReadDocumentFile(const std::string& path, const DocumentSink& sink,
                                          DocumentCount& count) {
  std::string text;
  if (auto error = ReadFileBytes(path, text)) return error;
  ++count.documents;
  const std::string problem = DecodeXmlFile(text);
  if (!problem.empty()) {
    CheckedDocument unread = Unchecked(DocumentKind::kReceipt, Rule::kWellFormed,
                                       "not XML (" + VisibleText(path + ": " + problem) + ")");
    unread.reading.problem = path + ": " + problem;
    unread.fingerprint = TextFingerprint(text);
    sink(unread, 1, {});
    return std::nullopt;
  }
  std::optional<CheckedDocument> checked;
  try {
    const MemoryBudget budget(BesideText(text.size(), text.size()));
    checked = CheckedText(text, std::nullopt);
  } catch (const std::bad_alloc&) {
    checked = TooLargeToJudge(DocumentKind::kReceipt, text.size(), "in " + path);
  }
  sink(*checked, 1, {});
  return std::nullopt;
}

}  // namespace orvane::host
