#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace unitrate {

// A text of at most W bytes held inline, so that a record owns its texts
// without a separate allocation each. W is the width of the text's field
// in the rate file, which bounds every text read from it. The bytes after
// the text are always blanks, so that the text padded to any width up to W
// is simply its first bytes (the lookup copies results out that way).
template <std::size_t W>
struct FixedText {
  static_assert(W > 0 && W < 256, "length must fit one byte");
  static constexpr std::size_t capacity = W;

  std::uint8_t length = 0;
  char bytes[W];

  FixedText() noexcept { std::memset(bytes, ' ', W); }

  std::string_view view() const noexcept { return {bytes, length}; }
  bool empty() const noexcept { return length == 0; }
};

// Stores `text` (at most W bytes; longer texts are cut to W), blank-padded.
template <std::size_t W>
void assign(FixedText<W>& target, std::string_view text) noexcept {
  const std::size_t n = text.size() < W ? text.size() : W;
  if (n != 0) std::memcpy(target.bytes, text.data(), n);
  std::memset(target.bytes + n, ' ', W - n);
  target.length = static_cast<std::uint8_t>(n);
}

// Whether the n bytes at a and b are equal, n at most MAX (at most 32),
// reading nothing outside them. Texts here are short, so overlapping loads
// of the largest word that fits replace a call of memcmp: two words from
// the ends, and two more from the middle past 16 bytes. MAX drops the
// branches of the longer lengths.
template <std::size_t MAX>
inline bool same_short_bytes(const char* a, const char* b, std::size_t n) noexcept {
  static_assert(MAX <= 32);
  const auto differ = [&](auto word, std::size_t at) {
    decltype(word) x;
    decltype(word) y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x ^ y;
  };
  if constexpr (MAX >= 8) {
    if (n >= 8) {
      const std::uint64_t ends = differ(std::uint64_t{}, 0) | differ(std::uint64_t{}, n - 8);
      if constexpr (MAX > 16) {
        if (n > 16) {
          return (ends | differ(std::uint64_t{}, 8) | differ(std::uint64_t{}, n - 16)) == 0;
        }
      }
      return ends == 0;
    }
  }
  if constexpr (MAX >= 4) {
    if (n >= 4) return (differ(std::uint32_t{}, 0) | differ(std::uint32_t{}, n - 4)) == 0;
  }
  if (n >= 2) return (differ(std::uint16_t{}, 0) | differ(std::uint16_t{}, n - 2)) == 0;
  return n == 0 || *a == *b;
}

// The same for any n, reading nothing outside the n bytes.
inline bool same_bytes(const char* a, const char* b, std::size_t n) noexcept {
  return n <= 32 ? same_short_bytes<32>(a, b, n) : std::memcmp(a, b, n) == 0;
}

template <std::size_t W>
bool equals(const FixedText<W>& text, std::string_view other) noexcept {
  return text.length == other.size() && same_bytes(text.bytes, other.data(), other.size());
}

}  // namespace unitrate
