#include "store/trim_blanks.h"

#include <cstring>

namespace unitrate {

namespace {

// A plain loop: `blanks` is two bytes long in every call, far too short
// for a library search to pay off.
bool is_blank(char c, std::string_view blanks) noexcept {
  for (const char b : blanks) {
    if (c == b) return true;
  }
  return false;
}

}  // namespace

std::string_view trim_blanks(std::string_view text, std::string_view blanks) noexcept {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin], blanks)) ++begin;
  while (end > begin && is_blank(text[end - 1], blanks)) --end;
  return text.substr(begin, end - begin);
}

std::string_view trim_blanks(const char* text, std::string_view blanks) noexcept {
  return trim_blanks(std::string_view(text, std::strlen(text)), blanks);
}

}  // namespace unitrate
