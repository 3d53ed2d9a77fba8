#include "host/commands/standard_stream.h"

#include <cstring>

namespace orvane::host {

StandardStreamBuffer::StandardStreamBuffer(StandardStream stream) : stream_(stream) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// Whatever a command left unflushed still goes out; a failure there has no one to tell.
StandardStreamBuffer::~StandardStreamBuffer() { Drain(); }

void StandardStreamBuffer::WriteData() {
  Drain();
  kind_ = OutputKind::kData;
}

bool StandardStreamBuffer::Drain() {
  const size_t size = static_cast<size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return size == 0 || WriteStandard(stream_, buffer_.data(), size, kind_);
}

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type byte) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

// A piece larger than the room left goes out after what is buffered, without a copy.
std::streamsize StandardStreamBuffer::xsputn(const char* bytes, std::streamsize count) {
  const auto size = static_cast<size_t>(count);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), bytes, size);
    pbump(static_cast<int>(size));
    return count;
  }
  if (!Drain()) return 0;
  if (size < buffer_.size()) return xsputn(bytes, count);
  return WriteStandard(stream_, bytes, size, kind_) ? count : 0;
}

int StandardStreamBuffer::sync() { return Drain() ? 0 : -1; }

void WriteAsData(std::ostream& out) {
  if (auto* buffer = dynamic_cast<StandardStreamBuffer*>(out.rdbuf())) buffer->WriteData();
}

}  // namespace orvane::host
