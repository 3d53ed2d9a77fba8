// One side of a comparison, read a document at a time: the documents of a log's records, a
// folder of .xml documents in the natural order of their names (2.xml before 10.xml), or one
// .xml document. Each side is read as the check reads it, and may be read again from where
// any of its documents starts. A log that ends inside a record's document cannot be read
// whole: it is an error.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "host/logs/read_error.h"
#include "host/receipts/receipt.h"

namespace orvane::host {

// Where the reading of a side may start again to give a document once more: the offset of
// its record in the log and the record's number, or the file's place in the folder.
struct Resume {
  uint64_t offset = 0;
  size_t record = 0;
};

struct SideDocument {
  std::string place;  // "record 7", or the file's name
  DocumentKind kind;
  std::string text;  // UTF-8
  Resume resume;
};

class DocumentSource {
 public:
  virtual ~DocumentSource() = default;
  // The next document, or none at the end of the side.
  virtual std::optional<ReadError> Next(std::optional<SideDocument>& document) = 0;
  // The next document is the one read before at `resume`.
  virtual std::optional<ReadError> Seek(const Resume& resume) = 0;
};

// The side at a UTF-8 path, from its start. A FIFO or a device cannot be read again, which
// the comparison needs: it is an error, as is a folder without a single .xml document.
std::optional<ReadError> OpenSide(const std::string& path, std::unique_ptr<DocumentSource>& side);

}  // namespace orvane::host
