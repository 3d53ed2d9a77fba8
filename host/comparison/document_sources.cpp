#include "host/comparison/document_sources.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <new>
#include <vector>

#include "host/logs/files.h"
#include "host/logs/log_stream.h"
#include "host/logs/xml_reader.h"
#include "host/logs/memory_budget.h"
#include "host/logs/xml_encoding.h"
#include "host/receipts/receipt_check.h"
#include "host/receipts/receipt_records.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

constexpr size_t kChunk = 64 * 1024;

// A log read a chunk at a time: the records of a chunk wait in a queue until asked for. The
// chunk is fed to the parser in pieces that start where a line starts with a hyphen, as a
// header does, so that where each record starts is known: the parser hands a record over as
// the next one's header has come whole, and that header started the last such piece.
class LogSource : public DocumentSource {
 public:
  explicit LogSource(std::string path) : path_(std::move(path)), buffer_(kChunk) { Restart({}); }

  std::optional<ReadError> Open() { return OpenFile(path_, file_); }

  std::optional<ReadError> Seek(const Resume& resume) override {
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(resume.offset));
    if (!file_) return CannotRead(path_, "cannot read it again");
    Restart(resume);
    parser_->SaidAlready();  // how the log reads was said in its first reading
    return std::nullopt;
  }

  std::optional<ReadError> Next(std::optional<SideDocument>& document) override {
    while (ready_.empty() && !ended_) {
      if (auto error = ReadOn()) return error;
    }
    document.reset();
    if (ready_.empty()) return std::nullopt;
    document = std::move(ready_.front());
    ready_.pop_front();
    return std::nullopt;
  }

 private:
  std::optional<ReadError> ReadOn() {
    file_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    const auto got = static_cast<size_t>(file_.gcount());
    if (got > 0) return FeedInPieces(std::string_view(buffer_.data(), got));
    if (file_.bad()) return CannotRead(path_, "read error");
    ended_ = true;
    if (auto error = Qualified(parser_->Finish(true))) return error;
    if (cutShort_) return cutShort_;
    // A file without a single record is no log: a wrong path must not pass for an empty run.
    return NoLogRecords(path_, *parser_);
  }

  void Restart(const Resume& resume) {
    parser_ = std::make_unique<RecordParser>(
        [this](const LogRecord& record, size_t number) { return Take(record, number); },
        kLargestRecordBytes, false, path_);
    ready_.clear();
    ended_ = false;
    fed_ = resume.offset;
    pieceStart_ = nextRecordStart_ = resume.offset;
    atLineStart_ = true;
    // After a seek, the parser numbers from 1 the record that starts there.
    numberBase_ = resume.record == 0 ? 0 : resume.record - 1;
  }

  std::optional<ReadError> FeedInPieces(std::string_view bytes) {
    size_t from = 0;
    bool headerLike = atLineStart_ && bytes.front() == '-';
    for (size_t at = bytes.find('\n'); at != std::string_view::npos && at + 1 < bytes.size();
         at = bytes.find('\n', at + 1)) {
      if (bytes[at + 1] != '-') continue;
      if (auto error = Piece(bytes.substr(from, at + 1 - from), headerLike)) return error;
      from = at + 1;
      headerLike = true;
    }
    atLineStart_ = bytes.back() == '\n';
    return Piece(bytes.substr(from), headerLike);
  }

  std::optional<ReadError> Piece(std::string_view piece, bool headerLike) {
    if (piece.empty()) return std::nullopt;
    if (headerLike) pieceStart_ = fed_;
    fed_ += piece.size();
    return Qualified(parser_->Feed(piece));
  }

  std::optional<ReadError> Qualified(std::optional<ReadError> error) const {
    if (!error) return error;
    return CannotRead(path_, error->message);
  }

  bool Take(const LogRecord& record, size_t parsed) {
    const Resume resume{nextRecordStart_, parsed == 0 ? 0 : numberBase_ + parsed};
    nextRecordStart_ = pieceStart_;
    const size_t number = resume.record;
    if (parsed == 0) return true;
    const std::optional<DocumentKind> kind = DocumentKindOf(record);
    if (!kind) {
      ++count_.withoutDocument;
      return true;
    }
    ++count_.documents;
    std::string text = DocumentText(record);
    if (record.unended && !ReadsWhole(text)) {
      cutShort_ = ReadError{path_ + " ends inside record " + std::to_string(number) +
                            ": its document is cut short"};
      return false;
    }
    // Decoded into room for the most it could take, which a large document of signs (no-break
    // spaces, quotes) leaves half unused: a side holds its document while it is compared.
    if (text.capacity() - text.size() > kChunk) text.shrink_to_fit();
    ready_.push_back({"record " + std::to_string(number), *kind, std::move(text), resume, {}});
    return true;
  }

  // Whether a document reads as XML to its end: a log that stops in the middle of its last
  // line (a run that was killed, a copy not yet whole) cuts the document short.
  static bool ReadsWhole(std::string_view text) {
    return ReadXml(text, [](const XmlPiece&) {}).empty();
  }

  std::string path_;
  std::ifstream file_;
  std::unique_ptr<RecordParser> parser_;
  std::vector<char> buffer_;
  uint64_t fed_ = 0;              // the offset in the log of the next byte fed
  uint64_t pieceStart_ = 0;       // where the last piece that starts a line with '-' starts
  uint64_t nextRecordStart_ = 0;  // where the record being parsed starts
  bool atLineStart_ = true;       // the next byte starts a line
  size_t numberBase_ = 0;         // what the parser's numbers lack after a seek
  std::deque<SideDocument> ready_;
  DocumentCount count_;
  bool ended_ = false;
  std::optional<ReadError> cutShort_;
};

// The kind of a document saved on its own, by its root, as the check gives it; a receipt's
// when the check would take more than the document's budget.
DocumentKind KindByRoot(std::string_view text) {
  try {
    const MemoryBudget budget(DocumentBudget(text.size()));
    return CheckDocument(text, std::nullopt).kind;
  } catch (const std::bad_alloc&) {
    return DocumentKind::kReceipt;
  }
}

struct DocumentFile {
  std::string path;  // UTF-8
  std::string name;
};

// Documents saved on their own, read as `check` reads such a file: in the encoding XML gives
// it, the kind by the root.
class FileSource : public DocumentSource {
 public:
  explicit FileSource(std::vector<DocumentFile> files) : files_(std::move(files)) {}

  std::optional<ReadError> Next(std::optional<SideDocument>& document) override {
    document.reset();
    if (next_ == files_.size()) return std::nullopt;
    const Resume resume{next_, 0};
    const DocumentFile& file = files_[next_++];
    std::string text;
    if (auto error = ReadFileBytes(file.path, text)) return error;
    if (std::string problem = DecodeXmlFile(text); !problem.empty()) {
      // compared as its text, what is not UTF-8 read as U+FFFD
      document = SideDocument{file.name, DocumentKind::kReceipt, ToUtf8(FromUtf8(text)),
                              resume, file.name + ": " + problem};
      return std::nullopt;
    }
    const DocumentKind kind = KindByRoot(text);
    document = SideDocument{file.name, kind, std::move(text), resume, {}};
    return std::nullopt;
  }

  std::optional<ReadError> Seek(const Resume& resume) override {
    next_ = static_cast<size_t>(resume.offset);
    return std::nullopt;
  }

 private:
  std::vector<DocumentFile> files_;
  size_t next_ = 0;
};

// Whether name a comes before name b with the numbers in them read by value, so that 2.xml
// comes before 10.xml, as a person numbers files; the rest by its bytes.
bool NaturallyBefore(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t iEnd = i, jEnd = j;
      while (iEnd < a.size() && digit(a[iEnd])) ++iEnd;
      while (jEnd < b.size() && digit(b[jEnd])) ++jEnd;
      // Leading zeros aside, the longer number is the larger.
      size_t iStart = i, jStart = j;
      while (iStart + 1 < iEnd && a[iStart] == '0') ++iStart;
      while (jStart + 1 < jEnd && b[jStart] == '0') ++jStart;
      const std::string_view x = a.substr(iStart, iEnd - iStart);
      const std::string_view y = b.substr(jStart, jEnd - jStart);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = iEnd;
      j = jEnd;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // 01.xml and 1.xml: by the bytes, so that the order is total
}

// The .xml files of a folder in the natural order of their names.
std::optional<ReadError> ListFolder(const std::string& path, std::vector<DocumentFile>& files) {
  std::error_code status;
  fs::directory_iterator entries(fs::u8path(path), status);
  for (; !status && entries != fs::directory_iterator(); entries.increment(status)) {
    const std::string name = entries->path().filename().u8string();
    std::error_code typeStatus;
    if (IsDocumentFile(name) && entries->is_regular_file(typeStatus)) {
      files.push_back({entries->path().u8string(), name});
    }
  }
  if (status) return CannotRead(path, status.message());
  if (files.empty()) return ReadError{path + " holds no .xml documents"};
  std::sort(files.begin(), files.end(),
            [](const DocumentFile& a, const DocumentFile& b) {
              return NaturallyBefore(a.name, b.name);
            });
  return std::nullopt;
}

}  // namespace

std::optional<ReadError> OpenSide(const std::string& path, std::unique_ptr<DocumentSource>& side) {
  std::error_code status;
  if (fs::is_directory(fs::u8path(path), status)) {
    std::vector<DocumentFile> files;
    if (auto error = ListFolder(path, files)) return error;
    side = std::make_unique<FileSource>(std::move(files));
    return std::nullopt;
  }
  if (NamesSpecialFile(path)) {
    return CannotRead(path, "it is not a plain file, and the comparison reads again the "
                            "documents that differ");
  }
  if (IsDocumentFile(path)) {
    side = std::make_unique<FileSource>(
        std::vector<DocumentFile>{{path, fs::u8path(path).filename().u8string()}});
    return std::nullopt;
  }
  auto log = std::make_unique<LogSource>(path);
  if (auto error = log->Open()) return error;
  side = std::move(log);
  return std::nullopt;
}

}  // namespace orvane::host
