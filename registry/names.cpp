/*
 * Searches and reads paired name tables, where one index means the same entry in both languages.
 */
#include "registry/names.h"

#include "component/wide.h"

namespace orvane {

namespace {

long FindIn(const WCHAR_T* const* names, long count, WideView name) {
  for (long index = 0; index < count; ++index) {
    // The first match wins, so a repeated name would give its lowest index.
    if (name == names[index]) return index;
  }
  return -1;
}

}  // namespace

long FindName(const NameTable& table, const WCHAR_T* name) {
  if (!name) return -1;
  const WideView wanted(name);
  const long english = FindIn(table.english, table.count, wanted);
  // The Russian table is searched only when no English name matches.
  return english >= 0 ? english : FindIn(table.russian, table.count, wanted);
}

const WCHAR_T* NameOf(const NameTable& table, long index, long alias) {
  if (index < 0 || index >= table.count) return nullptr;
  switch (alias) {
    case 0:
      return table.english[index];
    case 1:
      return table.russian[index];
    default:
      return nullptr;
  }
}

}  // namespace orvane
