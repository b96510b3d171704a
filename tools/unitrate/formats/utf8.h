#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace unitrate::tool {

// The length of the well-formed UTF-8 sequence at the start of `bytes`
// (1 to 4), or 0 if it does not start with one: a stray continuation
// byte, a cut sequence, an overlong form, a surrogate or a code point
// above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view bytes) noexcept;

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF).
void append_utf8(std::string& out, std::uint32_t cp);

}  // namespace unitrate::tool
