// Reading the files a user names on the command line.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/logs/read_error.h"

namespace orvane::host {

// The path the system's file calls are to take for a UTF-8 path: on Windows an absolute one in
// its long form, which has no limit of 260 characters, on Windows 7 too.
std::filesystem::path SystemPath(const std::string& path);

// Opens the file at a UTF-8 path for reading its bytes, or gives the error that says why it
// cannot be read.
std::optional<ReadError> OpenFile(const std::string& path, std::ifstream& file);

// Whether a UTF-8 path names a FIFO, a device or a socket: opening one to read may wait for a
// writer that never comes, and it has no end to read from. False for a plain file, a folder
// or nothing at all, which OpenFile tells apart.
bool NamesSpecialFile(const std::string& path);

// The bytes of the file at a UTF-8 path, or the error that says why it cannot be read.
std::optional<ReadError> ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace orvane::host
