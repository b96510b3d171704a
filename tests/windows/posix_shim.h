// Force-included into the unit tests when they are cross-built for
// Windows: the few POSIX calls they make, on top of the MinGW runtime.
#pragma once

#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// mkdir takes no mode on Windows.
inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }

// Windows has no mode bits that keep the owner from reading a file, so the
// tests treat the user as one that reads whatever the mode says.
inline int geteuid() { return 0; }

// A directory from a template ending in XXXXXX, as POSIX mkdtemp makes.
inline char* mkdtemp(char* pattern) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char candidate[4096];
    std::strncpy(candidate, pattern, sizeof candidate - 1);
    candidate[sizeof candidate - 1] = '\0';
    if (_mktemp_s(candidate, std::strlen(candidate) + 1) != 0) return nullptr;
    if (_mkdir(candidate) == 0) {
      std::strcpy(pattern, candidate);
      return pattern;
    }
  }
  return nullptr;
}
