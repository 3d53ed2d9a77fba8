// The resources of the built library: the tray icon, the manifest and the version, read from
// the DLL the way Windows and the file's properties read them; and orvane-host.exe's manifest
// and version.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

constexpr WORD kIconGroup = 101;
constexpr WORD kLibraryManifest = 2;
// Resource types by number: this file is built without UNICODE, where RT_* name narrow types.
constexpr WORD kIconImageType = 3;
// A group only lists its images. Each image is a resource of its own, of the image type, found by
// the id in the group's entry.
constexpr WORD kIconGroupType = 14;
constexpr WORD kManifestType = 24;

// The icon group's layout in a module's resources.
#pragma pack(push, 2)
struct IconGroupEntry {
  // With packing to 2 bytes an entry takes 14 bytes. Natural alignment would pad it to 16, and the
  // size check on the group would then fail.
  BYTE width;
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInResource;
  // The resource id of the image, which the icon test passes to Resource to fetch the image
  // itself.
  WORD id;
};
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
#pragma pack(pop)

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

std::wstring LibraryPath() { return Wide(ORVANE_LIBRARY_PATH); }

class ResourcesTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, but TearDown still runs, so it has
  // to check for a null module.
  void SetUp() override {
    module_ = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(module_, nullptr) << "cannot load " << ORVANE_LIBRARY_PATH << ", error "
                                << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // The bytes of resource id of type; empty if there is none.
  std::string Resource(WORD type, WORD id) const {
    // Both the id and the type are numbers, and MAKEINTRESOURCEW passes them where a name pointer
    // is expected.
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    // The locked bytes belong to the module and need no release, but they go away with it, so they
    // are copied. The size is given because binary data may hold zeros.
    return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
  }

  HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, IconGroup101HoldsOne32By32ImageAt32Bits) {
  const std::string group = Resource(kIconGroupType, kIconGroup);
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1) << "an icon, not a cursor";
  ASSERT_EQ(header.count, 1);
  // One entry and nothing after it: 6 bytes of header and 14 of entry make 20.
  ASSERT_EQ(group.size(), sizeof header + sizeof(IconGroupEntry));
  IconGroupEntry entry;
  std::memcpy(&entry, group.data() + sizeof header, sizeof entry);
  EXPECT_EQ(entry.width, 32);
  EXPECT_EQ(entry.height, 32);
  EXPECT_EQ(entry.bitCount, 32);

  // The image itself says the same: a 32 x 32 bitmap (its height counts the mask too) at
  // 32 bits per pixel.
  const std::string image = Resource(kIconImageType, entry.id);
  ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER bitmap;
  std::memcpy(&bitmap, image.data(), sizeof bitmap);
  EXPECT_EQ(bitmap.biWidth, 32);
  EXPECT_EQ(bitmap.biHeight, 64);
  EXPECT_EQ(bitmap.biBitCount, 32);
  // The size stated in the group must agree with the resource that its id leads to.
  EXPECT_EQ(image.size(), entry.bytesInResource);
}

TEST_F(ResourcesTest, TheTrayIconLoadsFromTheModule) {
  // LoadIconW returns a shared icon, so it is not destroyed here.
  HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(kIconGroup));
  ASSERT_NE(icon, nullptr) << "error " << GetLastError();
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  BITMAP colour{};
  ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
  // LoadIconW scales to the system's icon size, so the width is compared with that metric and not
  // with 32.
  EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXICON));
  // GetIconInfo creates new bitmaps for the caller, who must delete both.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST_F(ResourcesTest, TheManifestAsksToRunAsTheInvoker) {
  const std::string manifest = Resource(kManifestType, kLibraryManifest);
  ASSERT_FALSE(manifest.empty()) << "no manifest resource 2";
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
      << manifest;
}

// Looks up one string in the language block given. A missing or empty string gives an empty
// result, so the caller's check fails without a null pointer being read.
std::wstring VersionString(const std::vector<char>& info, const std::wstring& block,
                           const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + name;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value));
}

// The version resource of a shipped file: file and product 0.9, product version text 0.9a.
void ExpectVersion(const std::wstring& path, DWORD fileType) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(9, 0)));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, DWORD(MAKELONG(9, 0)));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, fileType);

  // The strings of the first language the resource names.
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 2 * sizeof(WORD));
  wchar_t block[9];
  swprintf(block, 9, L"%04X%04X", translation[0], translation[1]);
  EXPECT_EQ(VersionString(info, block, L"ProductVersion"), L"0.9a");
  EXPECT_FALSE(VersionString(info, block, L"FileDescription").empty());
  EXPECT_EQ(VersionString(info, block, L"ProductName"), L"Эмулятор ККТ с передачей данных.");
}

TEST(LibraryVersion, IsFileAndProduct09WithProductVersionText09a) {
  ExpectVersion(LibraryPath(), VFT_DLL);
}

TEST(ProgramVersion, IsTheLibrarysForAProgram) { ExpectVersion(Wide(ORVANE_HOST_PATH), VFT_APP); }

// orvane-host.exe's manifest, resource 1, which the loader reads as the program starts.
TEST(ProgramManifest, RunsAsTheInvokerOnWindows7To11WithLongPaths) {
  const HMODULE program = LoadLibraryExW(Wide(ORVANE_HOST_PATH).c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << "error " << GetLastError();
  const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(kManifestType));
  ASSERT_NE(found, nullptr) << "no manifest resource 1";
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(program, found))),
                             SizeofResource(program, found));
  FreeLibrary(program);
  for (const char* part : {"<requestedExecutionLevel level=\"asInvoker\"",
                           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",    // Windows 7
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",    // Windows 8
                           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",    // Windows 8.1
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",    // Windows 10 and 11
                           "WindowsSettings\">true</longPathAware>"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part << " in\n" << manifest;
  }
}

}  // namespace
}  // namespace orvane::testing
