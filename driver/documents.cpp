/*
 * Passes two constant documents to SetVariantString and returns its answer unchanged, so a failed
 * hand-over reaches the caller as false.
 */
#include "driver/documents.h"

#include "component/host_value.h"

namespace orvane {

bool BuildSettingsXml(IMemoryManager* memoryManager, tVariant* target) {
  return SetVariantString(memoryManager, kSettingsDocument, target);
}

bool BuildDriverDescriptionXml(IMemoryManager* memoryManager, tVariant* target) {
  return SetVariantString(memoryManager, kDriverDescriptionDocument, target);
}

}  // namespace orvane
