// Strings handed to the host travel in blocks its memory manager allocated; the host
// frees them, and the component keeps no reference to any of them.
#include "component/host_value.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvane {

uint32_t CopyWideString(WCHAR_T** slot, const WCHAR_T* source, uint32_t count) {
  const WideView text = ViewOf(source);
  if (count == 0) count = static_cast<uint32_t>(text.size()) + 1;
  if (!*slot) {
    *slot = new (std::nothrow) WCHAR_T[count];
    if (!*slot) return 0;
  }
  std::fill_n(*slot, count, WCHAR_T{0});
  // Never read past the source's terminator: the zero fill stands for the rest.
  const size_t copied = std::min<size_t>(count, text.size());
  std::copy_n(text.data(), copied, *slot);
  return count;
}

WCHAR_T* AllocHostString(IMemoryManager* memoryManager, WideView text) {
  if (!memoryManager) return nullptr;
  const size_t units = text.size() + 1;
  void* block = nullptr;
  if (!memoryManager->AllocMemory(&block, static_cast<unsigned long>(units * sizeof(WCHAR_T))) ||
      !block) {
    return nullptr;
  }
  auto* chars = static_cast<WCHAR_T*>(block);
  std::copy_n(text.data(), text.size(), chars);
  chars[text.size()] = 0;
  return chars;
}

bool SetVariantString(IMemoryManager* memoryManager, WideView text, tVariant* value) {
  WCHAR_T* block = AllocHostString(memoryManager, text);
  if (!block) {
    SetVariantEmpty(value);
    return false;
  }
  value->pwstrVal = block;
  value->wstrLen = static_cast<uint32_t>(text.size());
  value->vt = VTYPE_PWSTR;
  return true;
}

namespace {

bool HoldsText(const tVariant& value) { return value.vt == VTYPE_PWSTR && value.pwstrVal; }

}  // namespace

const WCHAR_T* StringParameterText(const tVariant& value) {
  static constexpr WCHAR_T kEmpty[] = u"";
  return HoldsText(value) ? value.pwstrVal : kEmpty;
}

size_t StatedStringLength(const tVariant& value) { return HoldsText(value) ? value.wstrLen : 0; }

}  // namespace orvane
