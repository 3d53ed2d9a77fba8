// Standard output and error as the commands write them: one large buffer, handed to the
// platform whole, with no C stdio beneath it.
#pragma once

#include <array>
#include <streambuf>

#include "host/commands/command_line.h"

namespace orvane::host {

class StandardStreamBuffer : public std::streambuf {
 public:
  explicit StandardStreamBuffer(StandardStream stream);
  ~StandardStreamBuffer() override;
  StandardStreamBuffer(const StandardStreamBuffer&) = delete;
  StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Hands the buffered bytes to the platform; false, with the bytes dropped, when it refuses.
  bool Drain();

  StandardStream stream_;
  std::array<char, 1 << 16> buffer_;
};

}  // namespace orvane::host
