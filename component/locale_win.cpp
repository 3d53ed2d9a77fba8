// The component links its own C runtime: setting its locale touches nobody else's.
#include <clocale>
#include <string>

#include "component/locale.h"

namespace orvane {

void SetRuntimeLocale(const WCHAR_T* name) {
  const WideView text(name);
  const std::wstring wide(text.begin(), text.end());
  _wsetlocale(LC_ALL, wide.c_str());
}

}  // namespace orvane
