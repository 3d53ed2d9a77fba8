// The log append on Windows: an append-only handle, so each write lands at the file's end
// as one piece, and full sharing, so other writers and readers are never locked out.
#include <windows.h>

#include "trace/platform.h"

namespace orvane {

namespace {

// Writers that do not share one kernel append (two processes under Wine were seen to write
// over each other's records) are kept apart by an exclusive lock on one byte far beyond any
// file's end, which no reader or writer of the file ever touches. Where the lock cannot be
// taken the write goes ahead alone, as Windows itself keeps an append whole.
class AppendLock {
 public:
  explicit AppendLock(HANDLE file) : file_(file) {
    region_.Offset = 0xFFFFFFFF;
    region_.OffsetHigh = 0x7FFFFFFF;
    locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &region_) != 0;
  }
  ~AppendLock() {
    if (locked_) UnlockFileEx(file_, 0, 1, 0, &region_);
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  HANDLE file_;
  OVERLAPPED region_{};
  bool locked_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr size_t kLargestWrite = 0x40000000;
    const DWORD request = static_cast<DWORD>(bytes.size() < kLargestWrite ? bytes.size() : kLargestWrite);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), request, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

// The host's UTF-16 is the system's own: nothing to convert.
bool ToSystemFileName(const WideString& path, SystemFileName& name) {
  name = path;
  return true;
}

bool AppendToLogFile(const SystemFileName& name, std::string_view bytes) {
  const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(name.c_str()), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool stored;
  {
    const AppendLock lock(file);
    stored = WriteAll(file, bytes);
  }
  return CloseHandle(file) && stored;
}

}  // namespace orvane
