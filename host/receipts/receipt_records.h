// The documents of a log's records, checked one at a time as the log is read: the records of
// CheckFiscalization, CorrectionCheckFiscalization and PrintTextDocument. Records of the
// other operations carry no document; they are counted and passed over.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/logs/log_stream.h"
#include "host/logs/read_error.h"
#include "host/logs/traced_operations.h"
#include "host/receipts/receipt_check.h"

namespace orvane::host {

// Takes a checked document, the number of its record and the method that sent it (empty for
// a file on its own); false stops the reading.
using DocumentSink = std::function<bool(const CheckedDocument& checked, size_t record,
                                        std::string_view operation)>;

struct DocumentCount {
  size_t documents = 0;
  size_t withoutDocument = 0;  // records of operations that carry none
};

// The traced operation of a record's header, or null for a title the component never writes.
const TracedOperation* TracedOperationOf(std::string_view header);

// A fingerprint of 64 bits of a text, the same on every build and from run to run, by which
// a document is known again (CheckedDocument::fingerprint).
uint64_t TextFingerprint(std::string_view text);

// The kind of document the record's operation carries, or none for an operation that
// carries none.
std::optional<DocumentKind> DocumentKindOf(const LogRecord& record);

// A sink of log records that checks each document and hands it on, counting into `count`.
RecordSink CheckedRecords(DocumentSink sink, DocumentCount& count);

// Whether a path names a document saved on its own rather than a log: it ends in .xml.
bool IsDocumentFile(const std::string& path);

// A document saved on its own, in the encoding XML gives it (UTF-8, windows-1251 or UTF-16),
// as record 1.
std::optional<ReadError> ReadDocumentFile(const std::string& path, const DocumentSink& sink,
                                          DocumentCount& count);

}  // namespace orvane::host
