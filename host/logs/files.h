// Reading the files a user names on the command line.
#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "host/logs/read_error.h"

namespace orvane::host {

// Opens the file at a UTF-8 path for reading its bytes, or gives the error that says why it
// cannot be read.
std::optional<ReadError> OpenFile(const std::string& path, std::ifstream& file);

// The bytes of the file at a UTF-8 path, or the error that says why it cannot be read.
std::optional<ReadError> ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace orvane::host
