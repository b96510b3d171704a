#pragma once

#include <string>

namespace unitrate::bench {

using LoadFunction = int (*)(const char*, int, int, int);
using LookupFunction = int (*)(int, int, int, const char*, const char*, const char*, const char*,
                               char*, char*, float*, float*);

// A private copy of the shared library, opened with dlopen: each copy has
// a store of its own, so one process can hold several stores side by side.
class LibraryCopy {
 public:
  explicit LibraryCopy(const std::string& library_path);
  ~LibraryCopy();
  LibraryCopy(const LibraryCopy&) = delete;
  LibraryCopy& operator=(const LibraryCopy&) = delete;

  // Loads "UCE.DAT" from `directory` (the library reads the current one).
  int load_from(const std::string& directory, const char* expected_tag, int metric) const;

  LookupFunction lookup() const noexcept { return lookup_; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  LoadFunction load_ = nullptr;
  LookupFunction lookup_ = nullptr;
};

}  // namespace unitrate::bench
