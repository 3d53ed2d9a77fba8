// The component's locale on Windows: a locale object of its own. The C runtime is the
// system's msvcrt.dll, whose one locale every module of the process that uses it shares;
// setting that one would make the host's other modules read "1.5" as 1 under a decimal comma.
// So nothing here changes msvcrt's process-wide or per-thread locale.
#include <atomic>
#include <clocale>
#include <optional>
#include <string>

#include "component/locale.h"

namespace orvane {
namespace {

// The locale last set, or none; the one left is freed when the library unloads. Objects on
// different host threads may set it at once, so each takes the old one out in one step and
// no locale is freed twice.
class ComponentLocale {
 public:
  ComponentLocale() = default;
  ~ComponentLocale() { Free(current_.exchange(nullptr)); }
  ComponentLocale(const ComponentLocale&) = delete;
  ComponentLocale& operator=(const ComponentLocale&) = delete;

  void Replace(_locale_t next) { Free(current_.exchange(next)); }

 private:
  static void Free(_locale_t locale) {
    if (locale) _free_locale(locale);
  }

  std::atomic<_locale_t> current_{nullptr};
};

ComponentLocale componentLocale;

// msvcrt.dll takes a locale name in 8-bit characters only (it has no wide _create_locale).
// Locale names are ASCII, so a name with any other character names no locale.
std::optional<std::string> AsciiName(WideView name) {
  std::string ascii;
  ascii.reserve(name.size());
  for (const char16_t unit : name) {
    if (unit > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(unit));
  }
  return ascii;
}

}  // namespace

// A name that gives no locale leaves the previous one in place.
void SetRuntimeLocale(const WCHAR_T* name) {
  const std::optional<std::string> ascii = AsciiName(ViewOf(name));
  if (!ascii) return;
  if (_locale_t created = _create_locale(LC_ALL, ascii->c_str())) componentLocale.Replace(created);
}

}  // namespace orvane
