#include <windows.h>

#include <memory>

#include "host/logs/followed_file.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

FileLook Unreadable(DWORD error) {
  return {FileLook::State::kUnreadable, {}, 0, "error " + std::to_string(error)};
}

}  // namespace

FileLook LookAtFile(const std::string& path, uint64_t offset, std::string& bytes) {
  const std::u16string wide = FromUtf8(path);
  const auto name = reinterpret_cast<const wchar_t*>(wide.c_str());
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {FileLook::State::kUnreadable, {}, 0, "it is a folder"};
  }
  const Handle file(CreateFileW(name, GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return {FileLook::State::kMissing, {}, 0, "it does not exist"};
    }
    return Unreadable(error);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information)) return Unreadable(GetLastError());
  FileLook look{FileLook::State::kPresent,
                std::to_string(information.dwVolumeSerialNumber) + ":" +
                    std::to_string(information.nFileIndexHigh) + ":" +
                    std::to_string(information.nFileIndexLow),
                (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
                {}};
  if (offset >= look.size) return look;
  LARGE_INTEGER start{};
  start.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return Unreadable(GetLastError());
  char buffer[64 * 1024];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  return look;
}

}  // namespace orvane::host
