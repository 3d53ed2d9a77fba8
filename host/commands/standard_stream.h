// Standard output and error as the commands write them: one large buffer, handed to the
// platform whole, with no C stdio beneath it.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

#include "host/commands/command_line.h"

namespace orvane::host {

class StandardStreamBuffer : public std::streambuf {
 public:
  explicit StandardStreamBuffer(StandardStream stream);
  // From now on the bytes are data, not text lines (what is buffered goes out first).
  void WriteData();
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
  OutputKind kind_ = OutputKind::kTextLines;
  std::array<char, 1 << 16> buffer_;
};

// Marks a command's output as data (JSON, an HTML page): the same bytes on every system.
// An output that is no standard stream (a test's string) is data already.
void WriteAsData(std::ostream& out);

}  // namespace orvane::host
