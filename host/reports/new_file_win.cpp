/*
 * Does the work of NewFile and MachineName through the Win32 API, turning UTF-8 into UTF-16 on the
 * way in and back on the way out. A successful Create stores the handle as an integer in handle_,
 * Write and Seek turn it back for each call, and Close gives it up.
 */
#include <windows.h>

#include "host/reports/new_file.h"
#include "unicode/utf.h"
#include "unicode/windows_path.h"

namespace orvane::host {
namespace {

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// CREATE_NEW fails on any file of the name, a link included, so nothing is opened but the
// file made here.
NewFile::Created NewFile::Create(const std::string& path, std::string& problem) {
  // A file still open from an earlier Create is closed first, or its handle would be lost when
  // handle_ is overwritten.
  Close();
  const std::u16string wide = LongPathForm(FromUtf8(path));
  // While the file is open others may read, rename or delete it, but an attempt to open it for
  // writing fails.
  const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<intptr_t>(file);
    return Created::kDone;
  }
  // Read at once, since a later system call may overwrite the thread's last error.
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Created::kNameTaken;
  problem = "error " + std::to_string(error);
  return Created::kFailed;
}

bool NewFile::Write(const char* bytes, size_t size) {
  while (size > 0) {
    // WriteFile counts in 32 bits, so a larger size goes in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three calls.
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(HandleOf(handle_), bytes, piece, &written, nullptr) || written == 0) {
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool NewFile::Seek(uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(HandleOf(handle_), distance, nullptr, FILE_BEGIN) != 0;
}

bool NewFile::Close() {
  // INVALID_HANDLE_VALUE is also -1, so one test covers an object that never held a file and one
  // already closed.
  if (handle_ == -1) return true;
  const HANDLE file = HandleOf(handle_);
  handle_ = -1;
  return CloseHandle(file) != 0;
}

std::string MachineName() {
  wchar_t name[256] = {};
  // Goes in as the room in the array and comes back as the name's length without its final zero,
  // which is the length the view below needs.
  DWORD size = 256;
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return "";
  return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), size));
}

}  // namespace orvane::host
