// The log append on Linux: the path in UTF-8, O_APPEND and one write per record.
#include <fcntl.h>
#include <unistd.h>

#include "trace/descriptor_posix.h"
#include "trace/platform.h"
#include "trace/utf8_posix.h"

namespace orvane {

bool AppendToLogFile(const WideString& path, std::string_view bytes) {
  std::string utf8Path;
  // A lone surrogate has no UTF-8 form: a replacement character would name another file.
  if (path.empty() || !ToUtf8(path, utf8Path)) return false;
  const int file = open(utf8Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return false;
  // O_APPEND moves every write to the file's end and a regular file takes one write whole,
  // so concurrent writers' records follow one another.
  const bool stored = WriteAll(file, bytes);
  return close(file) == 0 && stored;
}

}  // namespace orvane
