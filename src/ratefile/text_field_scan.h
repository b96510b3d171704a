#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ratefile/rate_file_format.h"

#include "common/simd.h"

// The decoder reads text fields 16 bytes at a time with SSE2 where it is
// built (common/simd.h), else one byte at a time.
#if defined(UNITRATE_SSE2)
#  include <emmintrin.h>
#endif

namespace unitrate {

// Where the text of a fixed field lies, by the field rule: the run between
// the first and the last byte that is not a blank, before the first NUL.
// Both decoders (into a RateRecord and into a slot) read texts this way.

// One byte at a time: the text is the `length` bytes at `start`.
struct TextRun {
  const unsigned char* start;
  std::size_t length;
};

template <FieldSpan FIELD>
inline TextRun scan_text_portable(const unsigned char* record) noexcept {
  const unsigned char* p = record + FIELD.offset;
  auto is_blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  std::size_t end = 0;
  while (end < FIELD.width && p[end] != 0) ++end;
  std::size_t begin = 0;
  while (begin < end && is_blank(p[begin])) ++begin;
  while (end > begin && is_blank(p[end - 1])) --end;
  return {p + begin, end - begin};
}

#ifdef UNITRATE_SSE2
// With SSE2 a whole field (at most 29 bytes) is classified in two 16-byte
// steps, a bit per byte for NUL and for blank. The text comes back moved to
// the front of two registers: its `length` bytes, then bytes that are not
// part of it (whatever lies behind the text in the record, or zeros).
struct TextVectors {
  __m128i front;  // bytes 0-15
  __m128i back;   // bytes 16-31; only for fields wider than 16 bytes
  unsigned length;
};

template <FieldSpan FIELD>
inline TextVectors scan_text_sse2(const unsigned char* record) noexcept {
  constexpr std::size_t W = FIELD.width;
  static_assert(W < 32);
  // How many bytes each load takes: a field of at most 16 bytes needs one.
  constexpr std::size_t LOADED = W > 16 ? 32 : 16;
  const unsigned char* p = record + FIELD.offset;
  __m128i low;
  __m128i high = _mm_setzero_si128();
  if constexpr (FIELD.offset + LOADED <= RECORD_SIZE) {
    low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (W > 16) high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  } else {
    // A short field near the end: the record's last 16 bytes, moved down
    // (zeros come in behind), so that nothing past the record is read.
    static_assert(W <= 16 && FIELD.offset + W <= RECORD_SIZE);
    constexpr int SHIFT = static_cast<int>(FIELD.offset - (RECORD_SIZE - 16));
    low = _mm_srli_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + RECORD_SIZE - 16)), SHIFT);
  }
  auto mask = [](__m128i v, char c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  };
  std::uint32_t nuls = mask(low, 0) | (~std::uint32_t{0} << W);
  std::uint32_t blanks = mask(low, ' ') | mask(low, '\t');
  if constexpr (W > 16) {
    nuls |= mask(high, 0) << 16;
    blanks |= (mask(high, ' ') | mask(high, '\t')) << 16;
  }
  const auto end = static_cast<unsigned>(std::countr_zero(nuls));
  const std::uint32_t inside = ~blanks & ((std::uint32_t{1} << end) - 1);
  if (inside == 0) return {low, high, 0};
  const auto begin = static_cast<unsigned>(std::countr_zero(inside));
  const unsigned length = static_cast<unsigned>(32 - std::countl_zero(inside)) - begin;
  if (begin == 0) return {low, high, length};
  // Leading blanks: the text is loaded again from its first byte, from the
  // record where it holds the bytes, else from a zero-filled copy.
  if constexpr (FIELD.offset + W + LOADED <= RECORD_SIZE) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + begin)),
            W > 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + begin + 16)) : high,
            length};
  } else {
    alignas(16) unsigned char copy[64] = {};
    std::memcpy(copy, p, W);
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(copy + begin)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy + begin + 16)), length};
  }
}

// The text's bytes, and blanks in place of every byte from `length` on.
inline void pad_with_blanks(TextVectors& text) noexcept {
  const __m128i limit = _mm_set1_epi8(static_cast<char>(static_cast<int>(text.length) - 1));
  const __m128i spaces = _mm_set1_epi8(' ');
  auto pad = [&](__m128i v, __m128i positions) {
    const __m128i after = _mm_cmpgt_epi8(positions, limit);
    return _mm_or_si128(_mm_and_si128(after, spaces), _mm_andnot_si128(after, v));
  };
  const __m128i first_positions =
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  text.front = pad(text.front, first_positions);
  text.back = pad(text.back, _mm_add_epi8(first_positions, _mm_set1_epi8(16)));
}

// Stores the first 16 or 32 bytes of `text`, as many as a field of width W
// needs.
template <std::size_t W>
inline void store_text(const TextVectors& text, void* at) noexcept {
  _mm_storeu_si128(static_cast<__m128i*>(at), text.front);
  if constexpr (W > 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(static_cast<char*>(at) + 16), text.back);
  }
}
#endif

}  // namespace unitrate
