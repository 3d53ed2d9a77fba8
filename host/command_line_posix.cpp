#include "host/command_line.h"

namespace orvane::host {

// The arguments come as the bytes they were typed in: UTF-8 on the systems the host runs on.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// The terminal takes UTF-8 as it is.
void UseUtf8Output() {}

}  // namespace orvane::host
