// The 8-bit code page on Linux: the system has no ANSI code page, so the log uses
// Windows-1251, the code page of the trace headers. One forward pass over the text converts
// it; for a log record the same pass finds the host string's terminator and stores each
// line feed as CR LF, straight into the record.
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "trace/platform.h"
#include "trace/trace.h"

namespace orvane {

namespace {

constexpr char kMissingCharacter = '?';

// Bytes 0x80 to 0xBF; 0x98 is unassigned. Bytes 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};
constexpr unsigned kUpperHalfFirstByte = 0x80;
constexpr char16_t kFirstAlphabetLetter = 0x0410;  // А
constexpr char16_t kAlphabetLetters = 0x40;        // А to я
constexpr unsigned kFirstAlphabetByte = 0xC0;
constexpr char16_t kAlphabetToByte = kFirstAlphabetLetter - kFirstAlphabetByte;

// The byte of every 16-bit unit up to the last one the code page holds (U+2122, ™); every
// unit past it has none. One step from unit to byte, so that a sign in a block of letters
// costs a load. Made from kUpperHalf when the component is compiled.
constexpr char16_t kUnitsWithBytes = 0x2123;

struct ByteTable {
  char byteOf[kUnitsWithBytes];
};

constexpr ByteTable MakeByteTable() {
  ByteTable table{};
  for (char& byte : table.byteOf) byte = kMissingCharacter;
  for (char16_t unit = 0; unit < 0x80; ++unit) table.byteOf[unit] = static_cast<char>(unit);
  for (char16_t letter = 0; letter < kAlphabetLetters; ++letter) {
    table.byteOf[kFirstAlphabetLetter + letter] = static_cast<char>(kFirstAlphabetByte + letter);
  }
  for (unsigned index = 0; index < 64; ++index) {  // a unit past the table stops the build
    if (kUpperHalf[index] == 0) continue;
    table.byteOf[kUpperHalf[index]] = static_cast<char>(kUpperHalfFirstByte + index);
  }
  return table;
}

constexpr ByteTable kByteTable = MakeByteTable();

char ToWindows1251(char16_t unit) {
  return unit < kUnitsWithBytes ? kByteTable.byteOf[unit] : kMissingCharacter;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Documents are mostly ASCII and Russian letters, which map to bytes by arithmetic alone:
// a block of sixteen or thirty-two units at a time in vector registers, with no branch per
// unit. The signs a block holds besides (№, «, », —, ...) are looked up in the byte table in
// place, lane by lane; any other unit, a line feed of a record or a surrogate pair, moves the
// rest of the block's bytes by one; only the terminator and a pair split by the block's end
// leave the block to the loop unit by unit.
constexpr size_t kLargestBlock = 32;

// The code that reads a host string's blocks, which may go past its terminator (see
// ConvertUnits): the sanitizers' address and thread checks are left out of it.
#define ORVANE_UNCHECKED_READS gnu::no_sanitize_address, gnu::no_sanitize_thread

// What a block's vector code reports: one bit per unit that is neither ASCII nor a letter,
// and for a host string also each zero, line feed and control below it. The bytes it
// writes, one per unit, hold the conversion of every other unit.
#define ORVANE_BLOCK_CODE(isa) [[gnu::target(isa), ORVANE_UNCHECKED_READS]] static inline

#if defined(__x86_64__) || defined(__i386__)

struct Sse2 {
  static constexpr size_t kUnits = 16;

  // Unsigned unit <= limit for each lane, with SSE2's saturating subtraction.
  ORVANE_BLOCK_CODE("sse2") __m128i AtMost(__m128i units, short limit) {
    return _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(limit)), _mm_setzero_si128());
  }

  ORVANE_BLOCK_CODE("sse2") __m128i Load(const char16_t* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  }

  ORVANE_BLOCK_CODE("sse2") bool AnyZero(__m128i units) {
    return _mm_movemask_epi8(_mm_cmpeq_epi16(units, _mm_setzero_si128())) != 0;
  }

  // Clean lanes (all ones) of eight units; bytes the converted units, in sixteen-bit lanes.
  template <bool kHostText>
  ORVANE_BLOCK_CODE("sse2") __m128i Half(__m128i units, __m128i& bytes) {
    __m128i ascii = AtMost(units, 0x7F);
    if (kHostText) ascii = _mm_andnot_si128(AtMost(units, 0x0A), ascii);
    const __m128i fromLetter = _mm_sub_epi16(units, _mm_set1_epi16(kFirstAlphabetLetter));
    const __m128i letter = AtMost(fromLetter, kAlphabetLetters - 1);
    bytes = _mm_sub_epi16(units, _mm_andnot_si128(ascii, _mm_set1_epi16(kAlphabetToByte)));
    return _mm_or_si128(ascii, letter);
  }

  template <bool kHostText>
  ORVANE_BLOCK_CODE("sse2") uint64_t Block(const char16_t* in, char* out) {
    __m128i low, high;
    const __m128i first = Load(in);
    const __m128i cleanLow = Half<kHostText>(first, low);
    // A host string that ends in the first half may end its block there too: the second
    // half is then not read, and only the first half's lanes are reported.
    if (kHostText && _mm_movemask_epi8(cleanLow) != 0xFFFF && AnyZero(first)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, low));
      const __m128i clean = _mm_packs_epi16(cleanLow, _mm_setzero_si128());
      return ~static_cast<uint32_t>(_mm_movemask_epi8(clean)) & 0xFF;
    }
    const __m128i cleanHigh = Half<kHostText>(Load(in + 8), high);
    // Unclean lanes saturate to some byte; they are written over afterwards.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    const __m128i clean = _mm_packs_epi16(cleanLow, cleanHigh);
    return ~static_cast<uint32_t>(_mm_movemask_epi8(clean)) & 0xFFFF;
  }
};

// With AVX2 the processor has BMI too, whose bit instructions the sign lookup uses.
#define ORVANE_AVX2 "avx2,bmi"

struct Avx2 {
  static constexpr size_t kUnits = 32;

  ORVANE_BLOCK_CODE(ORVANE_AVX2) __m256i Load(const char16_t* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  }

  // A mask, not a vptest: past a host string's terminator the lanes hold whatever the
  // memory does, and Valgrind follows a mask lane by lane, where a vptest is one verdict.
  ORVANE_BLOCK_CODE(ORVANE_AVX2) bool AnyZero(__m256i units) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi16(units, _mm256_setzero_si256())) != 0;
  }

  // Sixteen units: for each a value below 0x40 exactly when it is ASCII or a letter, and
  // its byte, in sixteen-bit lanes.
  ORVANE_BLOCK_CODE(ORVANE_AVX2) __m256i Half(__m256i units, __m256i& bytes) {
    const __m256i fromLetter = _mm256_sub_epi16(units, _mm256_set1_epi16(kFirstAlphabetLetter));
    // A letter's byte is below the letter; an ASCII unit's wraps far above it.
    const __m256i letterByte = _mm256_add_epi16(fromLetter, _mm256_set1_epi16(kFirstAlphabetByte));
    bytes = _mm256_min_epu16(units, letterByte);
    // A unit below 0x80 halves to below 0x40; a letter is below 0x40 from the first one.
    // At most 0x7FFF, so that the signed packing of two halves keeps it.
    return _mm256_min_epu16(_mm256_srli_epi16(units, 1), fromLetter);
  }

  // Two halves' values packed to bytes (interleaved by 128-bit lanes, as their bytes are):
  // in a host string, a zero, line feed or control below it is an other as well (and the
  // vertical tab, which the lookup then gives its byte). 0x4B less a byte that low is 0x40
  // or more; less any other byte, below 0x40 or nothing, which leaves a value below 0x40 so.
  template <bool kHostText>
  ORVANE_BLOCK_CODE(ORVANE_AVX2) __m256i Others(__m256i packedOthers, __m256i packedBytes) {
    if (!kHostText) return packedOthers;
    const __m256i control = _mm256_subs_epu8(_mm256_set1_epi8(0x40 + u'\n' + 1), packedBytes);
    return _mm256_or_si256(packedOthers, control);
  }

  // The lanes, a bit a unit in order, whose packed value is 0x40 or more; asked once a test
  // found one, which the compiler is told, so that the sign lookup's first test of none goes.
  ORVANE_BLOCK_CODE(ORVANE_AVX2) uint64_t FoundOtherLanes(__m256i packed) {
    const __m256i marked = _mm256_adds_epu8(packed, _mm256_set1_epi8(0x40));
    const uint64_t lanes =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(marked, 0xD8)));
    if (lanes == 0) __builtin_unreachable();
    return lanes;
  }

  // Whether the packed values hold one of 0x40 or more. In a host string by a mask, as in
  // AnyZero; otherwise by a vptest, which takes one step less.
  template <bool kHostText>
  ORVANE_BLOCK_CODE(ORVANE_AVX2) bool AnyOther(__m256i packed) {
    if (!kHostText) return !_mm256_testz_si256(packed, _mm256_set1_epi8(~0x3F));
    return _mm256_movemask_epi8(_mm256_adds_epu8(packed, _mm256_set1_epi8(0x40))) != 0;
  }

  template <bool kHostText>
  ORVANE_BLOCK_CODE(ORVANE_AVX2) uint64_t Block(const char16_t* in, char* out) {
    __m256i low, high;
    const __m256i first = Load(in);
    const __m256i otherLow = Half(first, low);
    // As with SSE2: a host string that ends in the first half leaves the second unread.
    if (kHostText && AnyZero(first)) {
      const __m256i bytes = _mm256_packus_epi16(low, low);
      const __m256i packed = _mm256_permute4x64_epi64(bytes, 0xD8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
      // The terminator's lane is among them.
      return FoundOtherLanes(Others<kHostText>(_mm256_packus_epi16(otherLow, otherLow), bytes)) &
             0xFFFF;
    }
    const __m256i otherHigh = Half(Load(in + 16), high);
    // packus interleaves the two halves by 128-bit lanes; the permutation puts them in order.
    const __m256i bytes = _mm256_packus_epi16(low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(bytes, 0xD8));
    const __m256i others = Others<kHostText>(_mm256_packus_epi16(otherLow, otherHigh), bytes);
    return AnyOther<kHostText>(others) ? FoundOtherLanes(others) : 0;
  }
};

#endif

// No vector code: every unit goes through the loop below.
struct Portable {
  static constexpr size_t kUnits = 0;
};

struct Progress {
  const char16_t* in;
  char* out;
  bool ended;  // a host string's terminator was reached
};

// The signs of a block, the units besides ASCII and letters that the table holds, take
// their bytes from it in place, from the lowest lane on; in a host string so does a line
// feed, which becomes CR LF: the block's bytes from it on move one on, and so does out for
// the lanes after it, with crs counting the CRs. Returns the lanes left from the first unit
// that needs more: a unit past the table (surrogates among them), and in a host string its
// terminator; every lane before it is done. out has room for a block past its own.
template <class Isa, bool kHostText>
inline uint64_t LookUpSigns(const char16_t* in, char* out, uint64_t others, ptrdiff_t& crs) {
  while (others != 0) {
    const size_t lane = static_cast<size_t>(__builtin_ctzll(others));
    const char16_t unit = in[lane];
    if (unit >= kUnitsWithBytes || (kHostText && unit == 0)) break;
    if (kHostText && unit == u'\n') {
      // A fixed length, copied through registers: no call, which would cost the vector
      // registers the loop keeps its constants in.
      char moved[Isa::kUnits];
      std::memcpy(moved, out + lane, sizeof moved);
      std::memcpy(out + lane + 1, moved, sizeof moved);
      out[lane] = '\r';
      out[lane + 1] = '\n';
      ++out;
      ++crs;
    } else {
      out[lane] = kByteTable.byteOf[unit];
    }
    // In a host string not others & (others - 1): past its terminator the lanes hold
    // whatever the memory does, and Valgrind follows a cleared bit exactly, a subtraction not.
    others &= kHostText ? ~(uint64_t{1} << lane) : others - 1;
  }
  return others;
}

// Converts up to units units into out, which has room for two bytes per unit and a block
// of kLargestBlock.
// kHostText: a host string, which ends at its terminator (the text may end before units);
// each line feed is stored as CR LF. Otherwise exactly units units, zeros and line feeds
// included, one byte each at most.
//
// A host string's length is not known, so its blocks are read whole, each from a boundary of
// its own size, and a block's second half only if the first holds no terminator. A read thus
// ends with the aligned half-block that holds the terminator, up to 15 units (30 bytes) past
// it with AVX2, 7 with SSE2. Those bytes may belong to another allocation, one that another
// thread is writing even. Aligned to its size, the read never crosses into another page,
// which C libraries' string scans rely on too. Those units are never used, and each lane's
// bit of the mask depends on that lane alone, so Valgrind follows it; the sanitizers' address
// and thread checks are off for that reason alone (in both passes, which share this code):
// they would take the bytes past the terminator for a block freed or written by another.
template <class Isa, bool kHostText>
[[ORVANE_UNCHECKED_READS]] inline Progress ConvertUnits(const char16_t* in, size_t units,
                                                          char* out) {
  constexpr size_t kUnits = Isa::kUnits;
  while (units > 0) {
    if constexpr (kUnits != 0) {
      const bool blockAligned =
          !kHostText || reinterpret_cast<uintptr_t>(in) % (kUnits * sizeof *in) == 0;
      if (units >= kUnits && blockAligned) {
        // Blocks of letters, signs and line feeds, one after another: the common case.
        const size_t wholeBlocks = units - units % kUnits;
        size_t done = 0;
        ptrdiff_t crs = 0;  // stays 0 but in a host string
        uint64_t others;
        while ((others = LookUpSigns<Isa, kHostText>(
                    in + done, out + done + crs,
                    Isa::template Block<kHostText>(in + done, out + done + crs), crs)) == 0) {
          done += kUnits;
          if (done == wholeBlocks) break;
        }
        in += done;
        out += static_cast<ptrdiff_t>(done) + crs;
        units -= done;
        if (others == 0) continue;
        // The block's bytes stand at out, its lanes before the lowest in others converted;
        // a unit that takes two bytes or none moves the rest of the block one byte on or back.
        // Only a pair split by the block's end, and the terminator, leave the block to the
        // loop below.
        ptrdiff_t shift = 0;
        size_t lane = kUnits;
        for (; others != 0; others &= ~(uint64_t{1} << lane)) {
          lane = static_cast<size_t>(__builtin_ctzll(others));
          const char16_t unit = in[lane];
          char* const at = out + lane + shift;
          if (kHostText && unit == 0) return {in + lane, at, true};
          if (kHostText && unit == u'\n') {
            std::memmove(at + 1, at, kUnits - lane);
            at[0] = '\r';
            at[1] = '\n';
            ++shift;
          } else if (IsHighSurrogate(unit) && lane + 1 == kUnits) {
            break;  // its partner, if any, is in the next block
          } else if (IsHighSurrogate(unit) && IsLowSurrogate(in[lane + 1])) {
            // A character beyond the 16-bit range is one character: one replacement.
            *at = kMissingCharacter;
            std::memmove(at + 1, at + 2, kUnits - lane - 2);
            --shift;
            others &= ~(uint64_t{1} << lane);
            ++lane;  // the low half, whose bit the loop clears
          } else {
            *at = ToWindows1251(unit);
          }
        }
        if (others == 0) lane = kUnits;
        in += lane;
        out += static_cast<ptrdiff_t>(lane) + shift;
        units -= lane;
        if (lane == kUnits) continue;
      }
    }
    const char16_t unit = *in;
    if (unit < kUnitsWithBytes && (!kHostText || unit > u'\n')) {  // its table's byte alone
      *out++ = kByteTable.byteOf[unit];
      ++in;
      --units;
      continue;
    }
    if (kHostText && unit == 0) return {in, out, true};
    size_t used = 1;
    if (kHostText && unit == u'\n') {
      *out++ = '\r';
      *out++ = '\n';
    } else if (IsHighSurrogate(unit) && (kHostText || units > 1) && IsLowSurrogate(in[1])) {
      // A character beyond the 16-bit range is one character: one replacement for the pair.
      // In a host string the unit after a high surrogate is there, if only the terminator.
      *out++ = kMissingCharacter;
      used = 2;
    } else {
      *out++ = ToWindows1251(unit);
    }
    in += used;
    units -= used < units ? used : units;
  }
  return {in, out, false};
}

// Each pass in each instruction set the processor may have, chosen on every call by the
// processor's own answer (a load and a test). SSE2 is the x86-64 baseline; 32-bit x86 has it
// only behind the same check. Each is flattened: the loop and its block code are compiled
// into it for its own instruction set.
#define ORVANE_PASS(name, isa, instructions, hostText)                                  \
  [[gnu::target(instructions), gnu::flatten, gnu::noinline, ORVANE_UNCHECKED_READS]] \
  Progress name(const char16_t* in, size_t units, char* out) {                         \
    return ConvertUnits<isa, hostText>(in, units, out);                                \
  }

#if defined(__x86_64__) || defined(__i386__)
ORVANE_PASS(ConvertHostTextAvx2, Avx2, ORVANE_AVX2, true)
ORVANE_PASS(ConvertTextAvx2, Avx2, ORVANE_AVX2, false)
ORVANE_PASS(ConvertHostTextSse2, Sse2, "sse2", true)
ORVANE_PASS(ConvertTextSse2, Sse2, "sse2", false)
#endif

template <bool kHostText>
[[ORVANE_UNCHECKED_READS]] Progress Convert(const char16_t* in, size_t units, char* out) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) {
    return kHostText ? ConvertHostTextAvx2(in, units, out) : ConvertTextAvx2(in, units, out);
  }
  if (__builtin_cpu_supports("sse2")) {
    return kHostText ? ConvertHostTextSse2(in, units, out) : ConvertTextSse2(in, units, out);
  }
#endif
  return ConvertUnits<Portable, kHostText>(in, units, out);
}

#undef ORVANE_PASS
#if defined(__x86_64__) || defined(__i386__)
#undef ORVANE_AVX2
#endif
#undef ORVANE_BLOCK_CODE
#undef ORVANE_UNCHECKED_READS

// The least room a piece of a document is converted into; a piece takes all the room there
// is, two bytes a unit and a block to spare, and the record's block doubles when it runs short.
constexpr size_t kLeastRoom = 1024;

}  // namespace

void WideToAnsi(WideView text, std::string& ansi) {
  ansi.resize(text.size());  // one byte per character, a pair of units is one
  const Progress done = Convert<false>(text.data(), text.size(), &ansi[0]);
  ansi.resize(static_cast<size_t>(done.out - ansi.data()));
}

// Two bytes a unit at most (a line feed becomes CR LF), and the least room to spare.
size_t DocumentRoom(size_t units) { return 2 * units + kLeastRoom; }

bool AppendDocument(const WCHAR_T* document, RecordBuffer& record) {
  for (;;) {
    if (record.Room() < kLeastRoom && !record.Reserve(record.bytes().size() + kLeastRoom)) {
      return false;
    }
    const size_t piece = (record.Room() - kLargestBlock) / 2;
    const Progress done = Convert<true>(document, piece, record.end());
    record.MoveEndTo(done.out);
    if (done.ended) return true;
    document = done.in;
  }
}

}  // namespace orvane
