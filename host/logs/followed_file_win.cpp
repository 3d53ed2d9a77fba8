/*
 * Opens, identifies and reads a followed file through Win32 handles. Open goes through OpenShared
 * and then Look, so the look it returns describes the file behind the handle, whatever the path
 * comes to name a moment later. LookAtPath takes the same route with a temporary HeldFile, closed
 * on return. Look and ReadAt work on handle_, so they need an Open that found a plain file first.
 */
#include <windows.h>

#include "host/logs/files.h"
#include "host/logs/followed_file.h"

namespace orvane::host {
namespace {

FileLook Unreadable(DWORD error) {
  return {FileLook::State::kUnreadable, {}, 0, "error " + std::to_string(error)};
}

// Opens a plain file for reading, shared with writers and deleters; the look says why not.
HANDLE OpenShared(const std::string& path, FileLook& look) {
  const std::filesystem::path systemPath = SystemPath(path);
  const wchar_t* const name = systemPath.c_str();
  const DWORD attributes = GetFileAttributesW(name);
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit among them: without the first
  // test a missing file would be reported as a folder.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    look = {FileLook::State::kUnreadable, {}, 0, "it is a folder"};
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE file = CreateFileW(name, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    look = missing ? FileLook{FileLook::State::kMissing, {}, 0, "it does not exist"}
                   : Unreadable(error);
  }
  return file;
}

FileLook LookOf(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return {FileLook::State::kUnreadable, {}, 0,
            "it is not a plain file (a pipe or a device), which cannot be followed"};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return Unreadable(GetLastError());
  // Volume and file index together name the file, whatever its path. The size comes in halves:
  // high 1 and low 5 make 4294967301 bytes.
  return {FileLook::State::kPresent,
          std::to_string(information.dwVolumeSerialNumber) + ":" +
              std::to_string(information.nFileIndexHigh) + ":" +
              std::to_string(information.nFileIndexLow),
          (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
          {}};
}

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

FileLook LookAtPath(const std::string& path) {
  HeldFile file;
  return file.Open(path);
}

FileLook HeldFile::Open(const std::string& path) {
  Close();
  FileLook look;
  const HANDLE file = OpenShared(path, look);
  if (file == INVALID_HANDLE_VALUE) return look;
  handle_ = reinterpret_cast<intptr_t>(file);
  look = Look();
  // A pipe or a device shows itself only once opened, so it is let go here and isOpen() stays
  // false for it.
  if (look.state != FileLook::State::kPresent) Close();
  return look;
}

FileLook HeldFile::Look() const { return LookOf(AsHandle(handle_)); }

bool HeldFile::ReadAt(uint64_t offset, size_t length, std::string& bytes,
                      std::string& reason) const {
  const size_t start = bytes.size();
  bytes.resize(start + length);
  // The position travels with the call in two halves: 5 GiB is OffsetHigh 1 and Offset 0x40000000.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const bool read = ReadFile(AsHandle(handle_), bytes.data() + start,
                             static_cast<DWORD>(length), &got, &at);
  // Taken before the resize below, which may call the system and overwrite the last error.
  const DWORD error = read ? ERROR_SUCCESS : GetLastError();
  bytes.resize(start + got);
  // Reading at the end of the file fails with ERROR_HANDLE_EOF; that counts as a read of no bytes,
  // which the follower takes to mean nothing new.
  if (!read && error != ERROR_HANDLE_EOF) {
    reason = "error " + std::to_string(error);
    return false;
  }
  return true;
}

void HeldFile::Close() {
  if (handle_ != kNone) CloseHandle(AsHandle(handle_));
  handle_ = kNone;
}

}  // namespace orvane::host
