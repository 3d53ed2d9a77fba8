// One side of a comparison, read a document at a time: the documents of a log's records, a
// folder of .xml documents in the order of their names, or one .xml document. Each side is
// read as the check reads it, and may be read again from its start.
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
  // Not empty: a file that cannot be read as XML in its encoding, why; it compares as text.
  std::string problem;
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
