#include "support/scratch_dir.h"

#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace unitrate::testing {

ScratchDir::ScratchDir() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "unitrate-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

}  // namespace unitrate::testing
