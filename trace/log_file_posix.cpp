// The log append on Linux: the path in UTF-8, O_APPEND and one write per record.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "trace/platform.h"
#include "trace/utf8_posix.h"

namespace orvane {

namespace {

// O_APPEND moves every write to the file's end and a regular file takes one write whole,
// so concurrent writers' records follow one another. The loop covers a write that a signal
// or a nearly full disk cut short.
bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

bool AppendToLogFile(const WideString& path, std::string_view bytes) {
  std::string utf8Path;
  // A lone surrogate has no UTF-8 form: a replacement character would name another file.
  if (path.empty() || !ToUtf8(path, utf8Path)) return false;
  const int file = open(utf8Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return false;
  const bool stored = WriteAll(file, bytes);
  return close(file) == 0 && stored;
}

}  // namespace orvane
