// The library's four exports and its class-name list.
#include <cstring>
#include <new>

#include "component/addin_interface.h"
#include "component/orvane.h"

namespace {

constexpr orvane::WideView kClassName = u"COrvane";

// The class-name list lives from library load to unload: built by a static object's
// constructor, released (and the reference cleared) by its destructor.
class ClassNameList {
 public:
  ClassNameList() : names_(new (std::nothrow) WCHAR_T[kClassName.size() + 1]()) {
    if (names_) std::memcpy(names_, kClassName.data(), kClassName.size() * sizeof(WCHAR_T));
  }
  ~ClassNameList() {
    delete[] names_;
    names_ = nullptr;
  }
  ClassNameList(const ClassNameList&) = delete;
  ClassNameList& operator=(const ClassNameList&) = delete;

  const WCHAR_T* names() const { return names_; }

 private:
  WCHAR_T* names_;
};

const ClassNameList classNames;

}  // namespace

ORVANE_EXPORT long GetClassObject(const WCHAR_T* /*className*/, IComponentBase** slot) {
  if (!slot || *slot) return 0;
  *slot = new (std::nothrow) orvane::COrvane();
  return *slot ? 1 : 0;
}

ORVANE_EXPORT long DestroyObject(IComponentBase** slot) {
  if (!slot || !*slot) return -1;
  DestroyComponent(*slot);
  *slot = nullptr;
  return 0;
}

ORVANE_EXPORT const WCHAR_T* GetClassNames() { return classNames.names(); }

ORVANE_EXPORT AppCapabilities SetPlatformCapabilities(const AppCapabilities /*capabilities*/) {
  return eAppCapabilities1;
}
