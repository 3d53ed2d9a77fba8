#include "host/logs/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "unicode/utf.h"
#include "unicode/windows_path.h"

namespace orvane::host {

// Paths are Windows' where a backslash separates their names.
std::filesystem::path SystemPath(const std::string& path) {
  namespace fs = std::filesystem;
  if (fs::path::preferred_separator != '\\') return fs::u8path(path);
  return fs::path(LongPathForm(FromUtf8(path)));
}

// The checks before the open take the path as given: Windows' C runtime takes the long form's
// "?" for a wildcard, so for a path past the old limit the open alone says what is wrong.
std::optional<ReadError> OpenFile(const std::string& path, std::ifstream& file) {
  // A folder opens as a stream on some systems and only fails at the first read.
  std::error_code status;
  if (std::filesystem::is_directory(std::filesystem::u8path(path), status)) {
    return CannotRead(path, "it is a folder");
  }
  errno = 0;
  // The path object keeps every character on Windows, where a narrow path would not.
  file.open(SystemPath(path), std::ios::binary);
  if (!file) return CannotRead(path, errno != 0 ? std::strerror(errno) : "cannot open it");
  return std::nullopt;
}

bool NamesSpecialFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code status;
  const fs::file_status type = fs::status(fs::u8path(path), status);
  return fs::exists(type) && !fs::is_regular_file(type) && !fs::is_directory(type);
}

std::optional<ReadError> ReadFileBytes(const std::string& path, std::string& bytes) {
  std::ifstream file;
  if (auto error = OpenFile(path, file)) return error;
  bytes.clear();
  char buffer[64 * 1024];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(file.gcount()));
  }
  if (file.bad()) return CannotRead(path, "read error");
  return std::nullopt;
}

}  // namespace orvane::host
