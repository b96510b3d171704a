#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace unitrate::tool {

// Writing through a pointer into space reserved beforehand: a row whose
// greatest length is known is written with one size check rather than
// one a piece. Each put returns the position after what it wrote.
inline char* put_text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

inline char* put_repeated(char* at, char c, std::size_t count) {
  std::memset(at, c, count);
  return at + count;
}

// Space for `most` more bytes at the end of `out`; on leaving, `out` ends
// where writing stopped (set with `end`).
class ReservedText {
 public:
  ReservedText(std::string& out, std::size_t most) : out_(out), start_(out.size()) {
    out.resize(start_ + most);
    end_ = out.data() + start_;
  }
  ~ReservedText() { out_.resize(static_cast<std::size_t>(end_ - out_.data())); }
  ReservedText(const ReservedText&) = delete;
  ReservedText& operator=(const ReservedText&) = delete;

  char* begin() { return out_.data() + start_; }
  void end(char* at) { end_ = at; }

 private:
  std::string& out_;
  std::size_t start_;
  char* end_;
};

}  // namespace unitrate::tool
