// The platform's binary conventions as its host application sees them, written from the
// interfaces' slot order alone. Nothing here comes from the component's own headers: if
// both sides shared one definition, a layout fault would hide on both at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace orvane::host {

// A wide character is a 16-bit unit on every platform (Linux's wchar_t is 32 bits).
using WideChar = char16_t;

#if defined(_WIN32)
// The platform's host is an MSVC program: one table slot for a virtual destructor (the
// scalar deleting destructor), and on 32-bit x86 stdcall methods with `this` pushed first.
constexpr int kDestructorSlots = 1;
#if defined(__i386__)
#define HOST_METHOD __attribute__((stdcall))
#define HOST_THISCALL __attribute__((thiscall))
#define HOST_EXPORT __attribute__((cdecl))
#else
#define HOST_METHOD
#define HOST_THISCALL
#define HOST_EXPORT
#endif
#else
// The platform's host is a GCC program (Itanium C++ ABI): two destructor slots, the
// complete-object destructor and the deleting destructor, each taking only `this`; on
// 32-bit x86 every method is cdecl, `this` the first argument on the stack.
constexpr int kDestructorSlots = 2;
#define HOST_METHOD
#define HOST_THISCALL
#define HOST_EXPORT
#endif

static_assert(sizeof(bool) == 1, "interface booleans are one byte");

// Type codes of the value record.
enum VariantType : uint16_t {
  kEmpty = 0,
  kInt16 = 2,
  kBool = 11,
  kUInt8 = 14,
  kWideString = 22,
};

// 8-byte values align in a struct as the platform's C compiler aligns them there: to 8,
// except on 32-bit Linux, whose i386 ABI aligns them to 4.
struct EightByteMember {
  int64_t value;
};
constexpr size_t kValueAlignment = alignof(EightByteMember);
// The value area is as wide as the platform's `struct tm` (its date value), padded to that
// alignment.
constexpr size_t kValueAreaSize =
    (sizeof(std::tm) + kValueAlignment - 1) / kValueAlignment * kValueAlignment;

// The host's value record: a value area, the element count, the 16-bit type code.
struct WideStringValue {
  WideChar* pwstrVal;
  uint32_t wstrLen;  // characters, without the terminator
};
union ValueArea {
  WideStringValue str;
  bool bVal;
  int16_t shortVal;
  uint8_t ui1Val;
  alignas(kValueAlignment) unsigned char bytes[kValueAreaSize];
};
struct Variant {
  ValueArea value;
  uint32_t cbElements;
  uint16_t vt;
};

#if defined(_WIN32)
static_assert(sizeof(long) == 4, "Windows interface integers (C long) are 32 bits");
static_assert(kValueAreaSize == 40, "Windows: struct tm is 36 bytes, padded to 40");
static_assert(sizeof(Variant) == 48 && alignof(Variant) == 8,
              "Windows value record is 48 bytes on both widths, aligned to 8");
#elif defined(__x86_64__)
static_assert(sizeof(long) == 8, "64-bit Linux interface integers (C long) are 64 bits");
static_assert(kValueAreaSize == 56, "64-bit Linux: struct tm is 56 bytes");
static_assert(sizeof(Variant) == 64 && alignof(Variant) == 8,
              "64-bit Linux value record is 64 bytes, aligned to 8");
#elif defined(__i386__)
static_assert(sizeof(long) == 4, "32-bit Linux interface integers (C long) are 32 bits");
static_assert(kValueAreaSize == 44, "32-bit Linux: struct tm is 44 bytes");
static_assert(sizeof(Variant) == 52 && alignof(Variant) == 4,
              "32-bit Linux value record is 52 bytes, aligned to 4");
#else
#error "no value record layout is known for this target"
#endif
static_assert(offsetof(Variant, cbElements) == kValueAreaSize, "element count after the area");
static_assert(offsetof(Variant, vt) == kValueAreaSize + 4, "type code after the element count");
static_assert(offsetof(Variant, value) == 0 && sizeof(ValueArea) == kValueAreaSize,
              "the value area opens the record");
static_assert(offsetof(WideStringValue, pwstrVal) == 0, "string pointer opens the area");
static_assert(offsetof(WideStringValue, wstrLen) == sizeof(void*), "length follows the pointer");
static_assert(offsetof(ValueArea, bVal) == 0 && offsetof(ValueArea, shortVal) == 0 &&
                  offsetof(ValueArea, ui1Val) == 0,
              "scalars open the area");

// Slot numbers within each interface table, counted after the destructor slots.
namespace slot {
// Table A (initialisation and termination), at the object's first word.
constexpr int kInit = kDestructorSlots + 0;
constexpr int kSetMemManager = kDestructorSlots + 1;
constexpr int kGetInfo = kDestructorSlots + 2;
constexpr int kDone = kDestructorSlots + 3;
// Table B (language extender), at the object's second word.
constexpr int kRegisterExtensionAs = kDestructorSlots + 0;
constexpr int kGetNProps = kDestructorSlots + 1;
constexpr int kFindProp = kDestructorSlots + 2;
constexpr int kGetPropName = kDestructorSlots + 3;
constexpr int kGetPropVal = kDestructorSlots + 4;
constexpr int kSetPropVal = kDestructorSlots + 5;
constexpr int kIsPropReadable = kDestructorSlots + 6;
constexpr int kIsPropWritable = kDestructorSlots + 7;
constexpr int kGetNMethods = kDestructorSlots + 8;
constexpr int kFindMethod = kDestructorSlots + 9;
constexpr int kGetMethodName = kDestructorSlots + 10;
constexpr int kGetNParams = kDestructorSlots + 11;
constexpr int kGetParamDefValue = kDestructorSlots + 12;
constexpr int kHasRetVal = kDestructorSlots + 13;
constexpr int kCallAsProc = kDestructorSlots + 14;
constexpr int kCallAsFunc = kDestructorSlots + 15;
// Table C (locale), at the object's third word.
constexpr int kSetLocale = kDestructorSlots + 0;
}  // namespace slot

// The interface tables' positions in the object, in pointer-sized words.
enum class Table { kInitDone = 0, kLanguageExtender = 1, kLocale = 2 };

}  // namespace orvane::host
