// Loading a shared library by path and finding its exports: the one place where the host
// meets the operating system's loader.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::host {

struct NamedExport {
  std::string name;
  unsigned ordinal;
  bool operator==(const NamedExport& other) const {
    return name == other.name && ordinal == other.ordinal;
  }
};

class Module {
 public:
  // Loads the library at a UTF-8 path; on failure `error` says why and the module is closed.
  explicit Module(const std::string& path);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // Address of an export by name, or null.
  void* Symbol(const char* name) const;
  // The names the module exports with their ordinals, from the loaded image's export
  // directory. Only Windows modules carry ordinals; elsewhere the answer is none.
  std::optional<std::vector<NamedExport>> NamedExports() const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace orvane::host
