// One side of a comparison, read a document at a time: the documents of a log's records, a
// folder of .xml documents in the natural order of their names (2.xml before 10.xml), or one
// .xml document. Each side is read as the check reads it, and may be read again from its
// start. A log that ends inside a record's document cannot be read whole: it is an error.
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "host/logs/read_error.h"
#include "host/receipts/receipt.h"

namespace orvane::host {

struct SideDocument {
  std::string place;  // "record 7", or the file's name
  DocumentKind kind;
  std::string text;  // UTF-8
};

class DocumentSource {
 public:
  virtual ~DocumentSource() = default;
  // The next document, or none at the end of the side.
  virtual std::optional<ReadError> Next(std::optional<SideDocument>& document) = 0;
};

// The side at a UTF-8 path, from its start. A FIFO or a device cannot be read twice, which
// the comparison needs: it is an error, as is a folder without a single .xml document.
std::optional<ReadError> OpenSide(const std::string& path, std::unique_ptr<DocumentSource>& side);

}  // namespace orvane::host
