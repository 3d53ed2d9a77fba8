// The host's add-in interfaces, value record and type codes, as the host's compiler lays
// them out. Written from the interfaces' slot order; every size and offset the host
// depends on is pinned below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// A host character is one 16-bit unit on every target. char16_t has the same size and
// representation as the Windows wchar_t the Windows host uses, so one type serves the
// component's code everywhere; nothing that crosses the boundary is mangled by type.
typedef char16_t WCHAR_T;
static_assert(sizeof(WCHAR_T) == 2, "a host character is 16 bits");

#if defined(_WIN32)
// An MSVC-built host: one destructor slot, stdcall methods on x86.
#define ORVANE_MSVC_HOST 1
#if defined(__i386__) || defined(_M_IX86)
#define ADDIN_API __stdcall
#define ORVANE_THISCALL __attribute__((thiscall))
#else
#define ADDIN_API
#define ORVANE_THISCALL
#endif
#else
// A GCC-built host: its ordinary convention on both widths (cdecl on i386, `this` the first
// stack argument).
#define ORVANE_MSVC_HOST 0
#define ADDIN_API
#endif

#if ORVANE_MSVC_HOST
// MSVC gives a virtual destructor a single slot, the scalar deleting destructor
// (thiscall, bit 0 of flags: free the memory). A GCC virtual destructor would take two
// and shift every later slot, so slot 0 is declared as that one function instead.
#define ORVANE_DESTRUCTOR_SLOT(Interface)                                   \
 public:                                                                    \
  virtual void* ORVANE_THISCALL DeletingDestructor(unsigned int flags) = 0; \
                                                                            \
 protected:                                                                 \
  ~Interface() = default;                                                   \
                                                                            \
 public:
#else
// A GCC-built host: the Itanium ABI's two destructor slots, as the host expects them.
#define ORVANE_DESTRUCTOR_SLOT(Interface) \
 public:                                  \
  virtual ~Interface() = default;
#endif

// Type codes of the host's value record that the component reads or writes.
enum TYPEVAR : uint16_t {
  VTYPE_EMPTY = 0,
  VTYPE_I2 = 2,
  VTYPE_BOOL = 11,
  VTYPE_UI1 = 14,
  VTYPE_PWSTR = 22,
};

// The host's value record. The value area is as wide as the widest value the host keeps
// in it, its date (the platform's struct tm), and aligned as the host's compiler aligns its
// 8-byte members: 40 bytes on Windows, 56 on 64-bit Linux, and 44 on 32-bit Linux, where
// the i386 ABI aligns 8-byte members of a struct to 4.
struct tVariant {
  union {
    int16_t shortVal;
    uint8_t ui8Val;
    bool bVal;
    struct {
      WCHAR_T* pwstrVal;
      uint32_t wstrLen;
    };
    struct tm tmVal;
    int64_t llVal;
    double dblVal;
  };
  uint32_t cbElements;
  uint16_t vt;
};

#if defined(_WIN32)
static_assert(sizeof(tVariant) == 48, "the Windows host's value record is 48 bytes");
static_assert(offsetof(tVariant, cbElements) == 40, "element count follows the 40-byte value area");
static_assert(offsetof(tVariant, vt) == 44, "type code after the element count");
static_assert(alignof(tVariant) == 8, "the Windows value record is aligned to 8");
#elif defined(__x86_64__)
static_assert(sizeof(tVariant) == 64, "the 64-bit Linux host's value record is 64 bytes");
static_assert(offsetof(tVariant, cbElements) == 56, "element count follows the 56-byte value area");
static_assert(offsetof(tVariant, vt) == 60, "type code after the element count");
static_assert(alignof(tVariant) == 8, "the 64-bit Linux value record is aligned to 8");
#elif defined(__i386__)
static_assert(sizeof(tVariant) == 52, "the 32-bit Linux host's value record is 52 bytes");
static_assert(offsetof(tVariant, cbElements) == 44, "element count follows the 44-byte value area");
static_assert(offsetof(tVariant, vt) == 48, "type code after the element count");
static_assert(alignof(tVariant) == 4, "the 32-bit Linux value record is aligned to 4");
#else
#error "no value record layout is known for this target"
#endif
static_assert(offsetof(tVariant, pwstrVal) == 0, "string pointer at the value area's start");
static_assert(offsetof(tVariant, wstrLen) == sizeof(void*), "string length right after the pointer");
static_assert(offsetof(tVariant, bVal) == 0 && offsetof(tVariant, shortVal) == 0 &&
                  offsetof(tVariant, ui8Val) == 0,
              "scalars at the value area's start");
static_assert(sizeof(bool) == 1, "the host's boolean is one byte");

// The host's connection object: received by Init and kept, never called.
class IAddInDefBase;

// The host's allocator of every block handed to it.
class IMemoryManager {
  ORVANE_DESTRUCTOR_SLOT(IMemoryManager)
  virtual bool ADDIN_API AllocMemory(void** memory, unsigned long byteCount) = 0;
  virtual void ADDIN_API FreeMemory(void** memory) = 0;
};

class IInitDoneBase {
  ORVANE_DESTRUCTOR_SLOT(IInitDoneBase)
  virtual bool ADDIN_API Init(void* connection) = 0;
  virtual bool ADDIN_API setMemManager(void* memoryManager) = 0;
  virtual long ADDIN_API GetInfo() = 0;
  virtual void ADDIN_API Done() = 0;
};

class ILanguageExtenderBase {
  ORVANE_DESTRUCTOR_SLOT(ILanguageExtenderBase)
  virtual bool ADDIN_API RegisterExtensionAs(WCHAR_T** extensionName) = 0;
  virtual long ADDIN_API GetNProps() = 0;
  virtual long ADDIN_API FindProp(const WCHAR_T* name) = 0;
  virtual const WCHAR_T* ADDIN_API GetPropName(long propNum, long alias) = 0;
  virtual bool ADDIN_API GetPropVal(const long propNum, tVariant* value) = 0;
  virtual bool ADDIN_API SetPropVal(const long propNum, tVariant* value) = 0;
  virtual bool ADDIN_API IsPropReadable(const long propNum) = 0;
  virtual bool ADDIN_API IsPropWritable(const long propNum) = 0;
  virtual long ADDIN_API GetNMethods() = 0;
  virtual long ADDIN_API FindMethod(const WCHAR_T* name) = 0;
  virtual const WCHAR_T* ADDIN_API GetMethodName(const long methodNum, const long alias) = 0;
  virtual long ADDIN_API GetNParams(const long methodNum) = 0;
  virtual bool ADDIN_API GetParamDefValue(const long methodNum, const long paramNum,
                                          tVariant* value) = 0;
  virtual bool ADDIN_API HasRetVal(const long methodNum) = 0;
  virtual bool ADDIN_API CallAsProc(const long methodNum, tVariant* params, const long count) = 0;
  virtual bool ADDIN_API CallAsFunc(const long methodNum, tVariant* result, tVariant* params,
                                    const long count) = 0;
};

class LocaleBase {
  ORVANE_DESTRUCTOR_SLOT(LocaleBase)
  virtual void ADDIN_API SetLocale(const WCHAR_T* locale) = 0;
};

class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {
#if ORVANE_MSVC_HOST
 protected:
  ~IComponentBase() = default;
#else
 public:
  ~IComponentBase() override = default;
#endif
};

// Destroys an object the way the host's own compiler would: through slot 0.
inline void DestroyComponent(IComponentBase* object) {
#if ORVANE_MSVC_HOST
  static_cast<IInitDoneBase*>(object)->DeletingDestructor(1);
#else
  delete object;
#endif
}

// The four exports keep their plain names: a .def file names them on Windows, default
// visibility on Linux.
#if defined(_WIN32)
#define ORVANE_EXPORT extern "C"
#else
#define ORVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The host's capability levels, passed to SetPlatformCapabilities.
enum AppCapabilities {
  eAppCapabilitiesInvalid = -1,
  eAppCapabilities1 = 1,
  eAppCapabilitiesLast = eAppCapabilities1,
};
