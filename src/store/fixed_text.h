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

// Whether the n bytes at a and b are equal, reading nothing outside them.
// Texts here are short (at most 29 bytes), so two overlapping loads of the
// largest word that fits replace a call of memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t n) noexcept {
  const auto differ = [&](auto word, std::size_t at) {
    decltype(word) x;
    decltype(word) y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x ^ y;
  };
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    return (differ(std::uint64_t{}, 0) | differ(std::uint64_t{}, n - 8)) == 0;
  }
  if (n >= 4) return (differ(std::uint32_t{}, 0) | differ(std::uint32_t{}, n - 4)) == 0;
  if (n >= 2) return (differ(std::uint16_t{}, 0) | differ(std::uint16_t{}, n - 2)) == 0;
  return n == 0 || *a == *b;
}

template <std::size_t W>
bool equals(const FixedText<W>& text, std::string_view other) noexcept {
  return text.length == other.size() && same_bytes(text.bytes, other.data(), other.size());
}

}  // namespace unitrate
