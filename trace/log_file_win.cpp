// The log append on Windows: an append-only handle, so each write lands at the file's end
// as one piece, and full sharing, so other writers and readers are never locked out.
#include <windows.h>

#include "trace/platform.h"

namespace orvane {

namespace {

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

bool AppendToLogFile(const WideString& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool stored = WriteAll(file, bytes);
  return CloseHandle(file) && stored;
}

}  // namespace orvane
