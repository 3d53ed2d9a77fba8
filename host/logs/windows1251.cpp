#include "host/logs/windows1251.h"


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

// A byte of the upper half.
char16_t Decode(unsigned char byte) {
  if (byte >= kFirstCyrillicByte) return kFirstCyrillicLetter + (byte - kFirstCyrillicByte);
  return kUpperHalf[byte - 0x80];
}

// The code page holds no surrogates: each character is two or three bytes of UTF-8.
void AppendUtf8(char16_t character, std::string& text) {
  if (character < 0x800) {
    text += static_cast<char>(0xC0 | (character >> 6));
  } else {
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (character & 0x3F));
}

}  // namespace

std::string Windows1251ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      text += byte;
    } else {
      AppendUtf8(Decode(code), text);
    }
  }
  return text;
}

}  // namespace orvane::host
