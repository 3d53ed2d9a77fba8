#include <dlfcn.h>

#include "host/platform/module.h"

namespace orvane::host {

Module::Module(const std::string& path) {
  // RTLD_NOW: an unresolved symbol is a load failure here, not a crash on first call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) error_ = dlerror();
}

Module::~Module() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* Module::Symbol(const char* name) const { return dlsym(handle_, name); }

std::optional<std::vector<NamedExport>> Module::NamedExports() const { return std::nullopt; }

}  // namespace orvane::host
