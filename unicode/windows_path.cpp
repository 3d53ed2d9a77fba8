#include "unicode/windows_path.h"

#include <vector>

namespace orvane::host {
namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool IsDriveLetter(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// The names of a path's folders and file, with "." gone and ".." taking the name before it
// away, never past the root (`kept` names at the front, a share's server and name).
std::vector<std::u16string_view> ResolvedNames(std::u16string_view rest, size_t kept) {
  std::vector<std::u16string_view> names;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view name = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (name.empty() || name == u".") continue;
    if (name != u"..") {
      names.push_back(name);
    } else if (names.size() > kept) {
      names.pop_back();
    }
  }
  return names;
}

std::u16string Joined(std::u16string prefix, const std::vector<std::u16string_view>& names) {
  for (size_t i = 0; i < names.size(); ++i) prefix.append(i ? u"\\" : u"").append(names[i]);
  return prefix;
}

}  // namespace

std::u16string LongPathForm(std::u16string_view path) {
  const bool drive = path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' &&
                     IsSeparator(path[2]);
  const bool twoSeparators = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  const bool device = twoSeparators && path.size() >= 4 && (path[2] == u'?' || path[2] == u'.') &&
                      IsSeparator(path[3]);
  const bool share = twoSeparators && !device;
  if (drive) {
    return Joined(u"\\\\?\\" + std::u16string(path.substr(0, 2)) + u"\\",
                  ResolvedNames(path.substr(3), 0));
  }
  if (share) {
    const std::vector<std::u16string_view> names = ResolvedNames(path.substr(2), 2);
    if (names.size() >= 2 && names[0] != u".." && names[1] != u"..") {
      return Joined(u"\\\\?\\UNC\\", names);
    }
  }
  return std::u16string(path);
}

}  // namespace orvane::host
