#include "host/logs/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace orvane::host {

std::optional<ReadError> ReadFileBytes(const std::string& path, std::string& bytes) {
  const auto unreadable = [&path](const std::string& reason) {
    return ReadError{"cannot read " + path + ": " + reason};
  };
  // A folder opens as a stream on some systems and only fails at the first read.
  std::error_code status;
  if (std::filesystem::is_directory(std::filesystem::u8path(path), status)) {
    return unreadable("it is a folder");
  }
  errno = 0;
  // The path object keeps every character on Windows, where a narrow path would not.
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) return unreadable(errno != 0 ? std::strerror(errno) : "cannot open it");
  bytes.clear();
  char buffer[64 * 1024];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(file.gcount()));
  }
  if (file.bad()) return unreadable("read error");
  return std::nullopt;
}

}  // namespace orvane::host
