// One look at a file that another process appends to, for `log --follow`.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::host {

struct FileLook {
  enum class State { kMissing, kPresent, kUnreadable };
  State state = State::kMissing;
  // Which file the path names, the same string for as long as it names the same file: a file
  // deleted and made anew, or another one renamed over it, gives another.
  std::string identity;
  uint64_t size = 0;
  std::string reason;  // why it is missing or unreadable
};

// Looks at the file a UTF-8 path names and appends to `bytes` whatever it holds past `offset`.
// The file is open only during the call, shared for reading, writing and deleting, so that it
// never stands in the way of the component appending to it or of a user deleting it.
FileLook LookAtFile(const std::string& path, uint64_t offset, std::string& bytes);

}  // namespace orvane::host
