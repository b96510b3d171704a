/*
 * Creates a uniquely named temporary directory per object and removes it on destruction; the
 * second class also makes it the current directory for its lifetime.
 */
#include "support/scratch_dir.h"

#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace unitrate::testing {

ScratchDir::ScratchDir() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "unitrate-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // A test may have taken the permissions away to make it unreadable.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::file(std::string_view name) const {
  std::string path = path_;
  path += '/';
  path += name;
  return path;
}

CurrentScratchDir::CurrentScratchDir() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir_.path());
}

// The body runs before dir_ is destroyed, so the process has left the directory when it is
// removed.
CurrentScratchDir::~CurrentScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace unitrate::testing
