#include "host/comparison/document_sources.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <vector>

#include "host/logs/files.h"
#include "host/logs/log_stream.h"
#include "host/receipts/receipt_check.h"
#include "host/receipts/receipt_records.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

constexpr size_t kChunk = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A log read a chunk at a time: the records of a chunk wait in a queue until asked for.
class LogSource : public DocumentSource {
 public:
  explicit LogSource(std::string path)
      : path_(std::move(path)),
        parser_([this](const LogRecord& record, size_t number) { return Take(record, number); },
                kLargestRecordBytes, false, path_),
        buffer_(kChunk) {}

  std::optional<ReadError> Open() { return OpenFile(path_, file_); }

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
    if (got > 0) return Qualified(parser_.Feed(std::string_view(buffer_.data(), got)));
    if (file_.bad()) return CannotRead(path_, "read error");
    ended_ = true;
    if (auto error = Qualified(parser_.Finish(true))) return error;
    // A file without a single record is no log: a wrong path must not pass for an empty run.
    return NoLogRecords(path_, parser_);
  }

  std::optional<ReadError> Qualified(std::optional<ReadError> error) const {
    if (!error) return error;
    return CannotRead(path_, error->message);
  }

  bool Take(const LogRecord& record, size_t number) {
    if (number == 0) return true;
    const std::optional<DocumentKind> kind = DocumentKindOf(record);
    if (!kind) {
      ++count_.withoutDocument;
      return true;
    }
    ++count_.documents;
    ready_.push_back({"record " + std::to_string(number), *kind, DocumentText(record)});
    return true;
  }

  std::string path_;
  std::ifstream file_;
  RecordParser parser_;
  std::vector<char> buffer_;
  std::deque<SideDocument> ready_;
  DocumentCount count_;
  bool ended_ = false;
};

struct DocumentFile {
  std::string path;  // UTF-8
  std::string name;
};

// Documents saved on their own, read as `check` reads such a file: UTF-8 after an optional
// byte-order mark, the kind by the root.
class FileSource : public DocumentSource {
 public:
  explicit FileSource(std::vector<DocumentFile> files) : files_(std::move(files)) {}

  std::optional<ReadError> Next(std::optional<SideDocument>& document) override {
    document.reset();
    if (next_ == files_.size()) return std::nullopt;
    const DocumentFile& file = files_[next_++];
    std::string bytes;
    if (auto error = ReadFileBytes(file.path, bytes)) return error;
    std::string_view text = bytes;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text.remove_prefix(kByteOrderMark.size());
    }
    std::string utf8 = ToUtf8(FromUtf8(text));  // what is not UTF-8 reads as U+FFFD
    const DocumentKind kind = CheckDocument(utf8, std::nullopt).kind;
    document = SideDocument{file.name, kind, std::move(utf8)};
    return std::nullopt;
  }

 private:
  std::vector<DocumentFile> files_;
  size_t next_ = 0;
};

// The .xml files of a folder in the order of their names' bytes, as `ls` lists them in the
// C locale.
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
            [](const DocumentFile& a, const DocumentFile& b) { return a.name < b.name; });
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
    return CannotRead(path, "it is not a plain file, and the comparison reads each side twice");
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
