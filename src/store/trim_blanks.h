#pragma once

#include <string_view>

namespace unitrate {

// The blanks that every caller in the library removes: space and tab.
inline constexpr std::string_view BLANKS = " \t";

// Returns the part of `text` between its first and last byte that is not
// one of `blanks`, or an empty view if there is none. The view points into
// `text`; inner blanks stay.
std::string_view trim_blanks(std::string_view text, std::string_view blanks = BLANKS) noexcept;

// The same for a NUL-terminated text, which ends at its first NUL.
std::string_view trim_blanks(const char* text, std::string_view blanks = BLANKS) noexcept;

}  // namespace unitrate
