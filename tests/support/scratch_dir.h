#pragma once

#include <string>

namespace unitrate::testing {

// A fresh temporary directory that becomes the current directory for the
// scope's lifetime (the loader reads "UCE.DAT" from there); removed after.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace unitrate::testing
