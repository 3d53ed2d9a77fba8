/*
 * Loads a library through the Windows loader, explains a failed load in words, and reads export
 * names and ordinals out of the mapped image. The constructor leaves either a handle or an error
 * text, and the other members work from that handle until the destructor releases it. On failure
 * the loader's code becomes the system's message with the path filled in. For a bad-format code
 * the file's own headers are also read, to tell a library of the other width from other causes.
 */
#include <windows.h>

#include <cstring>

#include "host/platform/module.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

// A system message names what it is about with inserts (%1), which a message formatted
// without its arguments keeps as they are: %1 is the file the call was given; any other
// insert goes.
std::u16string WithoutInserts(const std::u16string& message, const std::u16string& file) {
  std::u16string text;
  for (size_t at = 0; at < message.size(); ++at) {
    const auto isDigit = [&message](size_t i) {
      return i < message.size() && message[i] >= u'0' && message[i] <= u'9';
    };
    if (message[at] != u'%' || !isDigit(at + 1)) {
      text += message[at];
      continue;
    }
    // The whole run of digits is one insert: %12 is dropped, not read as %1 followed by a 2.
    size_t end = at + 1;
    while (isDigit(end)) ++end;
    if (message.compare(at, end - at, u"%1") == 0) text += file;
    // The loop's own increment then lands on the first character after the insert.
    at = end - 1;
  }
  return text;
}

// The failure with the system's own words for it, as a user would look it up.
std::string Win32Error(const char* what, DWORD code, const std::u16string& file) {
  std::string error = std::string(what) + " failed, error " + std::to_string(code);
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast of a pointer to the pointer and the LocalFree below.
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
  // The path goes in after the trimming, so only the system's own line end is cut.
  return error + ": " + ToUtf8(WithoutInserts(message, file));
}

// The machine a PE file is built for, from its headers; 0 when it is no PE file.
WORD MachineOf(const wchar_t* path) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  unsigned char head[4096] = {};
  DWORD read = 0;
  const bool whole = ReadFile(file, head, sizeof head, &read, nullptr);
  CloseHandle(file);
  IMAGE_DOS_HEADER dos{};
  // A file shorter than the buffer still reads successfully; `read` tells how much of `head` came
  // from it.
  if (!whole || read < sizeof dos) return 0;
  std::memcpy(&dos, head, sizeof dos);
  const auto pe = static_cast<DWORD>(dos.e_lfanew);
  // Six bytes are needed at `pe`, the signature and the machine field: with 4096 bytes read, 4090
  // is the last offset accepted. The subtraction cannot wrap, as `read` covers at least the DOS
  // header, and a negative e_lfanew turns into a huge unsigned value and is refused.
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || pe > read - 6 || std::memcmp(head + pe, "PE\0\0", 4)) {
    return 0;
  }
  WORD machine = 0;
  std::memcpy(&machine, head + pe + 4, sizeof machine);
  return machine;
}

#ifdef _WIN64
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr char kWidthNote[] =
    " It is a 32-bit library, and this orvane-host is 64-bit: run it with the 32-bit "
    "orvane-host (orvane-host-" ORVANE_COMPONENT_VERSION "-windows-x86), or load the 64-bit "
    "library (OrvaneWin64.dll).";
#else
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr char kWidthNote[] =
    " It is a 64-bit library, and this orvane-host is 32-bit: run it with the 64-bit "
    "orvane-host (orvane-host-" ORVANE_COMPONENT_VERSION "-windows-x64), or load the 32-bit "
    "library (OrvaneWin32.dll).";
#endif

// Why a library did not load; for one built for the other width, what to do instead.
std::string LoadError(DWORD code, const std::u16string& path) {
  std::string error = Win32Error("LoadLibraryW", code, path);
  if (code != ERROR_BAD_EXE_FORMAT) return error;
  const WORD machine = MachineOf(reinterpret_cast<const wchar_t*>(path.c_str()));
  // An unreadable file (0), another architecture or this program's own machine keeps the plain
  // error, since the note fits only the opposite width of the two.
  const bool otherWidth = (machine == IMAGE_FILE_MACHINE_AMD64 ||
                           machine == IMAGE_FILE_MACHINE_I386) && machine != kOwnMachine;
  if (!otherWidth) return error;
  // Without a system message the error ends in its number, so a full stop is put before the note.
  return error + (error.back() == '.' ? "" : ".") + kWidthNote;
}

}  // namespace

Module::Module(const std::string& path) {
  const std::u16string widePath = FromUtf8(path);
  handle_ = LoadLibraryW(reinterpret_cast<const wchar_t*>(widePath.c_str()));
  // The error code is fetched before any other system call can overwrite it.
  if (handle_ == nullptr) error_ = LoadError(GetLastError(), widePath);
}

Module::~Module() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Module::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// Needs an open module, as the headers are read straight through the handle, which is the image's
// base address. Unrecognised headers give no answer, while an image without an export directory
// gives an empty list.
std::optional<std::vector<NamedExport>> Module::NamedExports() const {
  const auto* image = static_cast<const unsigned char*>(handle_);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return std::nullopt;
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<NamedExport> exports;
  if (entry.VirtualAddress == 0) return exports;
  const auto* directory =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + entry.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(image + directory->AddressOfNames);
  const auto* indices = reinterpret_cast<const WORD*>(image + directory->AddressOfNameOrdinals);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    // The two arrays run in parallel, and an index counts from Base: with Base 1, index 2 is
    // ordinal 3. Exports that have only an ordinal do not appear.
    exports.push_back({reinterpret_cast<const char*>(image + names[i]),
                       static_cast<unsigned>(directory->Base + indices[i])});
  }
  return exports;
}

}  // namespace orvane::host
