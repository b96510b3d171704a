/*
 * Copies the shared library to a temporary file under a unique name and opens that file, because
 * dlopen hands back the same instance for a file it has already loaded. The constructor resolves
 * both entry points, load_from calls the first from the data directory, and callers query through
 * the second. The destructor unloads the copy, then removes its file.
 */
#include "support/library_copy.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include <dlfcn.h>
#include <unistd.h>

namespace unitrate::bench {

LibraryCopy::LibraryCopy(const std::string& library_path) {
  namespace fs = std::filesystem;
  static std::atomic<int> counter{0};
  path_ = (fs::temp_directory_path() / ("libunitrate-bench-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + ".so"))
              .string();
  fs::copy_file(library_path, path_, fs::copy_options::overwrite_existing);
  handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
  load_ = reinterpret_cast<LoadFunction>(::dlsym(handle_, "load_unit_rate_data"));
  lookup_ = reinterpret_cast<LookupFunction>(::dlsym(handle_, "get_unit_rate_data"));
  if (load_ == nullptr || lookup_ == nullptr) throw std::runtime_error("entry point missing");
}

LibraryCopy::~LibraryCopy() {
  if (handle_ != nullptr) ::dlclose(handle_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

int LibraryCopy::load_from(const std::string& directory, const char* expected_tag,
                           int metric) const {
  // The working directory belongs to the whole process, so no other thread may rely on relative
  // paths during this call.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  const int result = load_(expected_tag, metric, 0, 0);
  std::filesystem::current_path(previous);
  return result;
}

}  // namespace unitrate::bench
