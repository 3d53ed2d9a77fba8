/*
 * Loads a DLL and lists its named exports straight from the mapped image. The constructor either
 * keeps the handle or turns the loader's error code into text; the lookups work from that handle
 * until the destructor releases it. Strings cross between UTF-8 here and the UTF-16 of the wide
 * calls.
 */
#include <windows.h>

#include "host/platform/module.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// The failure with the system's own words for it, as a user would look it up.
std::string Win32Error(const char* what) {
  // Read first, because later calls may replace the thread's last error.
  const DWORD code = GetLastError();
  std::string error = std::string(what) + " failed, error " + std::to_string(code);
  wchar_t* text = nullptr;
  // ALLOCATE_BUFFER makes the system store the address of its own buffer through the cast pointer,
  // hence LocalFree below.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return error;
  std::u16string message(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  // The system ends its messages with a line end.
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                              message.back() == u' ')) {
    message.pop_back();
  }
  return error + ": " + ToUtf8(message);
}

}  // namespace

Module::Module(const std::string& path) {
  const std::u16string widePath = FromUtf8(path);
  handle_ = LoadLibraryW(reinterpret_cast<const wchar_t*>(widePath.c_str()));
  if (handle_ == nullptr) error_ = Win32Error("LoadLibraryW");
}

Module::~Module() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Module::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::optional<std::vector<NamedExport>> Module::NamedExports() const {
  // The handle of a loaded module is the address its image is mapped at, so header offsets are
  // added to it directly. The module must be open.
  const auto* image = static_cast<const unsigned char*>(handle_);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return std::nullopt;
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<NamedExport> exports;
  // Having no export directory gives an empty list; nullopt is kept for unrecognised headers.
  if (entry.VirtualAddress == 0) return exports;
  const auto* directory =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + entry.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(image + directory->AddressOfNames);
  const auto* indices = reinterpret_cast<const WORD*>(image + directory->AddressOfNameOrdinals);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    // The table holds indices counted from 0, so index 2 with Base 1 is ordinal 3.
    exports.push_back({reinterpret_cast<const char*>(image + names[i]),
                       static_cast<unsigned>(directory->Base + indices[i])});
  }
  return exports;
}

}  // namespace orvane::host
