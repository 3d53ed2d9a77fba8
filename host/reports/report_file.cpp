#include "host/reports/report_file.h"

#include <filesystem>
#include <system_error>

#include "host/logs/files.h"

namespace orvane::host {

namespace fs = std::filesystem;

ReportFile::ReportFile(std::string path) : path_(std::move(path)), partPath_(path_ + ".part") {}

ReportFile::~ReportFile() {
  if (committed_ || !opened_) return;
  file_.close();
  std::error_code ignored;
  fs::remove(SystemPath(partPath_), ignored);
}

std::string ReportFile::Problem(const std::string& reason) const {
  return "cannot write the report " + path_ + ": " + reason;
}

std::optional<std::string> ReportFile::Open(const std::string& source) {
  std::error_code error;
  if (fs::is_directory(fs::u8path(path_), error)) return Problem("it is a folder");
  if (fs::equivalent(fs::u8path(path_), fs::u8path(source), error)) {
    return Problem("it is the file the report is made of");
  }
  // Its checks take the path as given; the file's writing, any length of path.
  file_.open(SystemPath(partPath_), std::ios::binary | std::ios::trunc);
  if (!file_) return Problem("cannot create " + partPath_);
  opened_ = true;
  return std::nullopt;
}

std::optional<std::string> ReportFile::Commit() {
  file_.close();
  if (!file_) return Problem("the disk did not take it all");
  std::error_code error;
  fs::rename(SystemPath(partPath_), SystemPath(path_), error);
  if (error) return Problem(error.message());
  committed_ = true;
  return std::nullopt;
}

}  // namespace orvane::host
