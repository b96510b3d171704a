#pragma once

#include <string>

namespace unitrate::tool {

// An input that a command reads more than once, from its start: a named
// file as it is, or standard input ("-"), a FIFO or a device copied to a
// temporary file that is removed again at the end of the scope.
class SpooledInput {
 public:
  explicit SpooledInput(const std::string& input);
  ~SpooledInput();
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  // Where to read it.
  const std::string& path() const { return path_; }
  // What messages call it: its path, or <stdin>.
  const std::string& name() const { return name_; }

 private:
  std::string path_;
  std::string name_;
  bool temporary_ = false;
};

}  // namespace unitrate::tool
