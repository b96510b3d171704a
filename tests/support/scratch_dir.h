#pragma once

#include <string>
#include <string_view>

#include "unitrate.h"

namespace unitrate::testing {

// A fresh temporary directory, removed with everything in it at the end
// of the scope. The current directory stays as it is.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` in the directory.
  std::string file(std::string_view name) const;
  // The path of the rate file in the directory.
  std::string rate_file() const { return file(UNITRATE_FILE_NAME); }

 private:
  std::string path_;
};

// A scratch directory that is the current directory for the scope's
// lifetime, for tests that go through the exported entry point (or a
// program that calls it), which reads "UCE.DAT" from there.
class CurrentScratchDir {
 public:
  CurrentScratchDir();
  ~CurrentScratchDir();
  CurrentScratchDir(const CurrentScratchDir&) = delete;
  CurrentScratchDir& operator=(const CurrentScratchDir&) = delete;

  const std::string& path() const { return dir_.path(); }
  std::string file(std::string_view name) const { return dir_.file(name); }
  std::string rate_file() const { return dir_.rate_file(); }

 private:
  ScratchDir dir_;
  std::string previous_;
};

}  // namespace unitrate::testing
