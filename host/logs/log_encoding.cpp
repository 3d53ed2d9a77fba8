/*
 * Tells which encoding a log's header line is in and turns log bytes into UTF-8. A header's title
 * is looked up among the traced operations, first as it stands and then decoded from Windows-1251.
 * The decoding writes into room the caller has made, with MostDecodedBytes as the bound for text,
 * while AppendLogText makes that room itself.
 */
#include "host/logs/log_encoding.h"

#include <algorithm>
#include <cstring>

#include "host/logs/log_records.h"
#include "host/logs/traced_operations.h"
#include "host/logs/visible_text.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\uFFFD";

// UTF-8 as it is, each malformed sequence as U+FFFD: one to three bytes for each byte read.
char* DecodeUtf8(std::string_view bytes, Decoding decoding, char* out) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t start = at;
    const char32_t code = NextCodePoint(bytes, at);
    std::string_view sequence = bytes.substr(start, at - start);
    // A U+FFFD really present in the log takes this branch too and comes out unchanged.
    if (code == kReplacement) sequence = kReplacementUtf8;
    if (decoding == Decoding::kShown) {
      out = WriteVisibleText(sequence, out);
    } else {
      std::memcpy(out, sequence.data(), sequence.size());
      out += sequence.size();
    }
  }
  return out;
}

}  // namespace

std::optional<LogEncoding> ComponentHeaderEncoding(std::string_view line) {
  if (!IsHeaderLine(line)) return std::nullopt;
  const std::string_view title = HeaderTitle(line);
  // The titles are compared in UTF-8, so the raw bytes match only if the line is UTF-8 already; a
  // title of ASCII alone would also be settled here.
  if (TracedOperationTitled(title) != nullptr) return LogEncoding::kUtf8;
  std::string decoded;
  AppendWindows1251(title, Decoding::kText, decoded);
  if (TracedOperationTitled(decoded) != nullptr) return LogEncoding::kWindows1251;
  return std::nullopt;
}

bool CarriesDocument(std::string_view title) {
  const TracedOperation* operation = TracedOperationTitled(title);
  return operation != nullptr && operation->kind.has_value();
}

size_t MostDecodedBytes(std::string_view bytes, LogEncoding encoding) {
  if (encoding == LogEncoding::kWindows1251) return MostUtf8Bytes(bytes);
  const auto upperHalf = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  const auto upper = static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), upperHalf));
  // An upper bound: 10 bytes with 4 in the upper half give 10 + 2 * 4 = 18, though two well-formed
  // Cyrillic letters in those 4 would need only 10.
  return bytes.size() + (kMostUtf8PerByte - 1) * upper;
}

char* DecodeLogText(std::string_view bytes, LogEncoding encoding, Decoding decoding, char* out) {
  if (encoding == LogEncoding::kUtf8) return DecodeUtf8(bytes, decoding, out);
  return DecodeWindows1251(bytes, decoding, out);
}

void AppendLogText(std::string_view bytes, LogEncoding encoding, Decoding decoding,
                   std::string& text) {
  const size_t start = text.size();
  // May move the string's storage, so `bytes` must not point into `text`. The excess is cut off
  // below, once the real end is known.
  text.resize(start + kMostUtf8PerByte * bytes.size() + kDecodingSlack);
  char* const end = DecodeLogText(bytes, encoding, decoding, text.data() + start);
  text.resize(static_cast<size_t>(end - text.data()));
}

}  // namespace orvane::host
