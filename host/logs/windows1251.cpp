#include "host/logs/windows1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace orvane::host {
namespace {

// Bytes 0x80 to 0xBF; from 0xC0 on the code page runs through А..я (U+0410..U+044F) in order.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr unsigned char kFirstCyrillicByte = 0xC0;
constexpr char16_t kFirstCyrillicLetter = 0x0410;
constexpr unsigned char kDelete = 0x7F;
constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;

// A byte's UTF-8, padded to four bytes so that it is stored in one move.
struct Utf8Bytes {
  char bytes[4];
  uint8_t size;
};
using Utf8Table = std::array<Utf8Bytes, 256>;

constexpr char16_t CharacterOf(unsigned char byte, Decoding decoding) {
  const bool shown = decoding == Decoding::kShown;
  if (shown && byte < 0x20 && byte != '\t') return kControlPictures + byte;
  if (shown && byte == kDelete) return kDeletePicture;
  if (byte < 0x80) return byte;
  if (byte >= kFirstCyrillicByte) return kFirstCyrillicLetter + (byte - kFirstCyrillicByte);
  return kUpperHalf[byte - 0x80];
}

// The code page holds no surrogates: each character is one to three bytes of UTF-8.
constexpr Utf8Bytes Utf8Of(char16_t character) {
  if (character < 0x80) return {{static_cast<char>(character), 0, 0, 0}, 1};
  if (character < 0x800) {
    return {{static_cast<char>(0xC0 | (character >> 6)),
             static_cast<char>(0x80 | (character & 0x3F)), 0, 0},
            2};
  }
  return {{static_cast<char>(0xE0 | (character >> 12)),
           static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
           static_cast<char>(0x80 | (character & 0x3F)), 0},
          3};
}

constexpr Utf8Table TableOf(Decoding decoding) {
  Utf8Table table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    table[byte] = Utf8Of(CharacterOf(static_cast<unsigned char>(byte), decoding));
  }
  return table;
}

constexpr Utf8Table kTextTable = TableOf(Decoding::kText);
constexpr Utf8Table kShownTable = TableOf(Decoding::kShown);

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Whether eight bytes are all printable ASCII (0x20..0x7E) or, decoding text, all ASCII:
// then they are their own UTF-8. A byte is flagged by its high bit, by falling below 0x20
// or by being DEL.
bool ArePlain(uint64_t eight, Decoding decoding) {
  if (decoding == Decoding::kText) return (eight & kHighBits) == 0;
  const uint64_t belowSpace = (eight - 0x20 * kEachByte) & ~eight;
  const uint64_t notDelete = eight ^ (kDelete * kEachByte);
  const uint64_t isDelete = (notDelete - kEachByte) & ~notDelete;
  return ((eight | belowSpace | isDelete) & kHighBits) == 0;
}

}  // namespace

char* DecodeWindows1251(std::string_view bytes, Decoding decoding, char* out) {
  const Utf8Table& table = decoding == Decoding::kShown ? kShownTable : kTextTable;
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  const auto decodeByte = [&](char byte) {
    const Utf8Bytes& utf8 = table[static_cast<unsigned char>(byte)];
    std::memcpy(out, utf8.bytes, 4);
    out += utf8.size;
  };
  // Eight bytes at a time, copied when plain and else each from the table: the choice is
  // made once for the eight, as text of letters and markup would flip it byte by byte.
  for (; end - in >= 8; in += 8) {
    uint64_t eight;
    std::memcpy(&eight, in, 8);
    if (ArePlain(eight, decoding)) {
      std::memcpy(out, in, 8);
      out += 8;
      continue;
    }
    for (int i = 0; i < 8; ++i) decodeByte(in[i]);
  }
  for (; in != end; ++in) decodeByte(*in);
  return out;
}

size_t MostUtf8Bytes(std::string_view bytes) {
  // One more byte in UTF-8 for each byte of the upper half at most, and one more again for
  // each of those below the letters (0x80 to 0xBF: the high bit without the next).
  size_t more = 0;
  size_t at = 0;
  for (; bytes.size() - at >= 8; at += 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes.data() + at, sizeof eight);
    // Both kinds of high bit moved down to ones and added up in each byte (at most two), then
    // the bytes added up in the top byte.
    const uint64_t ones = ((eight & kHighBits) >> 7) + ((eight & ~(eight << 1) & kHighBits) >> 7);
    more += static_cast<size_t>((ones * kEachByte) >> 56);
  }
  for (; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    more += (byte >> 7) + (byte >= 0x80 && byte < kFirstCyrillicByte);
  }
  return bytes.size() + more;
}

void AppendWindows1251(std::string_view bytes, Decoding decoding, std::string& text) {
  const size_t start = text.size();
  text.resize(start + kMostUtf8PerByte * bytes.size() + kDecodingSlack);
  char* const end = DecodeWindows1251(bytes, decoding, text.data() + start);
  text.resize(static_cast<size_t>(end - text.data()));
}

}  // namespace orvane::host
