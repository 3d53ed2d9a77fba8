// A report file written whole or not at all. The bytes go to a partial file beside it, which
// takes the report's name only once complete: a run killed midway leaves the report that was
// there before, or none, never half of one.
#pragma once

#include <fstream>
#include <optional>
#include <string>

namespace orvane::host {

class ReportFile {
 public:
  // `path` is UTF-8; nothing is opened yet.
  explicit ReportFile(std::string path);
  // A report not committed leaves no partial file behind.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens the partial file, or says why it cannot be written. `source` is the file the report
  // is made from, which the report must never replace.
  std::optional<std::string> Open(const std::string& source);
  std::ofstream& out() { return file_; }
  // Writes out what is left and gives the file the report's name, or says why it could not.
  std::optional<std::string> Commit();

 private:
  std::string Problem(const std::string& reason) const;

  std::string path_;
  std::string partPath_;
  std::ofstream file_;
  bool opened_ = false;
  bool committed_ = false;
};

}  // namespace orvane::host
