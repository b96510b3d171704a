#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/entry_point_types.h"

namespace unitrate::testing {

// A private copy of the built shared library, opened with dlopen, so that
// each test starts with a store of its own, as a fresh process would.
class LibraryUnderTest {
 public:
  // A copy of the library that this build made, or of the one at `path`
  // (the benchmarks compare builds side by side).
  LibraryUnderTest();
  explicit LibraryUnderTest(const std::string& path);
  ~LibraryUnderTest();
  LibraryUnderTest(const LibraryUnderTest&) = delete;
  LibraryUnderTest& operator=(const LibraryUnderTest&) = delete;

  int load(const char* expected_tag, int metric, int mode, int scan_only) const;

  // dlclose, then dlopen of the same copy again.
  void unload();
  void reload();
  bool is_loaded() const { return handle_ != nullptr; }

  // Whether the process maps the copy's file: false once it really left.
  bool is_mapped() const;

  const std::string& path() const { return path_; }
  LookupFunction lookup_function() const { return lookup_; }

 private:
  void open();

  std::string path_;
  void* handle_ = nullptr;
  LoadFunction load_ = nullptr;
  LookupFunction lookup_ = nullptr;
};

// Output buffers of a lookup, pre-filled with a pattern so that a test
// sees exactly which bytes were written.
struct LookupOutputs {
  static constexpr char TEXT_FILL = '\x5A';
  static constexpr char CODE_FILL = '\x6B';
  static constexpr std::uint32_t VALUE_FILL = 0xDEADBEEF;

  // Room beyond the documented sizes, to show that nothing goes past them.
  std::array<char, 40> text;
  std::array<char, 16> code;
  float value1;
  float value2;

  LookupOutputs();
  bool text_untouched() const;
  bool code_untouched() const;
  bool value1_untouched() const;
  bool value2_untouched() const;
  bool all_untouched() const;
  // The written text field (29 or 6 bytes, NUL included) as a string.
  std::string text_field() const;
  std::string code_field() const;
  // Bytes after the written field are still the fill pattern.
  bool text_tail_untouched() const;
  bool code_tail_untouched() const;
};

struct Query {
  int category;
  int code;
  int subcategory;
  const char* selector1 = "";
  const char* selector2 = "";
  const char* selector3 = "";
  const char* selector4 = "";
};

int lookup(const LibraryUnderTest& library, const Query& query, LookupOutputs& out);

}  // namespace unitrate::testing
