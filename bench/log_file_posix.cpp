/*
 * Keeps a log file at its set size and makes the floor's appends with direct POSIX calls. A
 * descriptor is opened and closed within each function, so no lock or open file outlasts a call.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "bench/log_file.h"

namespace orvane::bench {

KeptLogFile::KeptLogFile(std::string path, uint64_t size) : path_(std::move(path)), size_(size) {
  Restore();
}

KeptLogFile::~KeptLogFile() { unlink(path_.c_str()); }

bool KeptLogFile::Restore() {
  grown_ = 0;
  // Cutting to zero first drops the previous run's bytes; growing again leaves a hole.
  const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  const bool sized = ftruncate(file, static_cast<off_t>(size_)) == 0;
  // close comes first in the condition so that it runs even when the sizing failed.
  return close(file) == 0 && sized;
}

bool KeptLogFile::Grew(uint64_t bytes) {
  grown_ += bytes;
  return grown_ >= kRegrowBytes;
}

std::string KeptLogFile::Content() const {
  std::ifstream in(path_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AppendLocked(const std::string& path, std::string_view record) {
  const int file = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return false;
  char last = '\n';
  // A failed lock gives -1, which makes looked false, so nothing is written without the lock.
  const off_t size = flock(file, LOCK_EX) == 0 ? lseek(file, 0, SEEK_END) : -1;
  // An empty file has no last byte to read. The byte's value is not used; only the read itself
  // matters.
  const bool looked = size == 0 || (size > 0 && pread(file, &last, 1, size - 1) == 1);
  const bool whole =
      looked && write(file, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  // Closing the descriptor also releases the lock.
  return close(file) == 0 && whole;
}

bool AppendOnce(const std::string& path, std::string_view record) {
  const int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return false;
  const bool whole = write(file, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  return close(file) == 0 && whole;
}

std::string MakeLogFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvane-bench-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern then holds the real name; an empty string
  // means failure.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// rmdir removes only an empty folder, so the log files must be gone first.
void RemoveLogFolder(const std::string& folder) { rmdir(folder.c_str()); }

}  // namespace orvane::bench
