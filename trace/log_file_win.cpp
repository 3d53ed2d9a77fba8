// The log append on Windows: an append-only handle, so each write lands at the file's end
// as one piece, and full sharing, so other writers and readers are never locked out. Every
// writer holds a lock for its record: a record that a full volume cut short is cut back, and
// a file that a killed writer left without a line end gets one, while no one else appends.
#include <windows.h>

#include "trace/platform.h"

namespace orvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Writers that do not share one kernel append (two processes under Wine were seen to write
// over each other's records) are kept apart by an exclusive lock on one byte far beyond any
// file's end, which no reader or writer of the file ever touches. Where the lock cannot be
// taken the write goes ahead alone, as Windows itself keeps an append whole, and nothing is
// cut back.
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

  bool held() const { return locked_; }

 private:
  HANDLE file_;
  OVERLAPPED region_{};
  bool locked_;
};

// The bytes written, all of them unless a write failed (a full volume).
size_t WriteAll(HANDLE file, std::string_view bytes) {
  size_t stored = 0;
  while (stored < bytes.size()) {
    constexpr size_t kLargestWrite = 0x40000000;
    const size_t left = bytes.size() - stored;
    const DWORD request = static_cast<DWORD>(left < kLargestWrite ? left : kLargestWrite);
    DWORD written = 0;
    const BOOL done = WriteFile(file, bytes.data() + stored, request, &written, nullptr);
    stored += written;
    if (!done || written == 0) break;
  }
  return stored;
}

// The file's size, or -1.
LONGLONG FileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// Whether the file's last byte ends a line; one that does not is a record that a writer
// killed in the middle left torn.
bool EndsALine(HANDLE file, LONGLONG size) {
  if (size <= 0) return true;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>((size - 1) & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
  char last = '\n';
  DWORD read = 0;
  return !ReadFile(file, &last, 1, &read, &at) || read != 1 || last == '\n';
}

// A record cut short at the end of a file that was begin bytes long when the lock was
// taken, stored bytes of it (a line end first included): cut back to begin through a handle
// of the same file that may set its end, unless the file is no longer begin + stored long;
// otherwise ended with CR LF, if the volume takes two bytes more.
void RepairTornRecord(HANDLE file, LONGLONG begin, size_t stored) {
  if (stored == 0) return;
  bool cut = false;
  if (begin >= 0 && FileSize(file) == begin + static_cast<LONGLONG>(stored)) {
    const HANDLE setter =
        ReOpenFile(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (setter != INVALID_HANDLE_VALUE) {
      LARGE_INTEGER end{};
      end.QuadPart = begin;
      cut = SetFilePointerEx(setter, end, nullptr, FILE_BEGIN) && SetEndOfFile(setter);
      CloseHandle(setter);
    }
  }
  if (!cut) WriteAll(file, kLineEnd);
}

HANDLE OpenForAppend(const SystemFileName& name, DWORD access) {
  return CreateFileW(reinterpret_cast<LPCWSTR>(name.c_str()), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The host's UTF-16 is the system's own: nothing to convert.
bool ToSystemFileName(const WideString& path, SystemFileName& name) {
  name = path;
  return true;
}

// The handle may read, to look at the file's last byte; a file its user may write but not
// read is opened for appending alone. Neither may write anywhere but at the end.
bool AppendToLogFile(const SystemFileName& name, std::string_view bytes) {
  bool readable = true;
  HANDLE file = OpenForAppend(name, GENERIC_READ | FILE_APPEND_DATA);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    readable = false;
    file = OpenForAppend(name, FILE_APPEND_DATA);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  bool stored;
  {
    const AppendLock lock(file);
    const LONGLONG begin = lock.held() ? FileSize(file) : -1;
    const bool lineEndFirst = begin > 0 && readable && !EndsALine(file, begin);
    const size_t lineEnd = lineEndFirst ? WriteAll(file, kLineEnd) : 0;
    const bool lineEndStored = lineEnd == (lineEndFirst ? kLineEnd.size() : 0);
    const size_t record = lineEndStored ? WriteAll(file, bytes) : 0;
    stored = record == bytes.size();
    if (!stored) RepairTornRecord(file, begin, lineEnd + record);
  }
  return CloseHandle(file) && stored;
}

}  // namespace orvane
