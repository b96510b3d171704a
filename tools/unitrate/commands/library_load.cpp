/*
 * Runs the library's loader while the process's current directory is one that holds the rate file
 * under the fixed name. DirectoryReturn remembers the starting directory, so it must be made
 * before the first change; LinkDirectory provides a suitable directory when the file is named
 * otherwise. The current directory is shared by the whole process, so nothing else may rely on
 * relative paths during the call.
 */
#include "commands/library_load.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <unistd.h>
#endif

#include "io/platform_files.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

namespace fs = std::filesystem;

// Changes back to the directory that was current when it was made: by
// an open descriptor, which a rename of the directory does not upset, or
// on Windows, which has no fchdir, by its path.
class DirectoryReturn {
 public:
#if defined(_WIN32)
  DirectoryReturn() {
    std::error_code error;
    previous_ = fs::current_path(error);
    if (error) fail("cannot find the current directory: " + error_text(error));
  }
  ~DirectoryReturn() {
    std::error_code ignored;
    // An empty path means go_back has already run.
    if (!previous_.empty()) fs::current_path(previous_, ignored);
  }
  void go_back() {
    std::error_code error;
    fs::current_path(previous_, error);
    previous_.clear();
    if (error) fail("cannot change back to the working directory: " + error_text(error));
  }
#else
  DirectoryReturn() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) fail("cannot open the current directory: " + errno_text());
  }
  ~DirectoryReturn() {
    if (fd_ >= 0) {
      [[maybe_unused]] const int ignored = ::fchdir(fd_);
      ::close(fd_);
    }
  }

  // Goes back now; fails if that is not possible.
  void go_back() {
    const bool back = ::fchdir(fd_) == 0;
    // The reason is taken before close, which may change errno.
    const std::string reason = back ? "" : errno_text();
    ::close(fd_);
    // Reset before fail, so the destructor neither changes directory nor closes the descriptor a
    // second time.
    fd_ = -1;
    if (!back) fail("cannot change back to the working directory: " + reason);
  }
#endif
  // A copy would close the same descriptor twice.
  DirectoryReturn(const DirectoryReturn&) = delete;
  DirectoryReturn& operator=(const DirectoryReturn&) = delete;

 private:
#if defined(_WIN32)
  fs::path previous_;
#else
  int fd_;
#endif
};

// A temporary directory holding only a link named UCE.DAT, removed again.
class LinkDirectory {
 public:
  explicit LinkDirectory(const fs::path& target) {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string made;
    error = make_temporary_directory(base.string(), "unitrate-", made);
    if (error) {
      fail("cannot create a temporary directory in " + base.string() + ": " + error_text(error));
    }
    directory_ = made;
    const fs::path link = directory_ / UNITRATE_FILE_NAME;
    error = link_file(target.string(), link.string());
    if (error) {
      // The destructor does not run for a constructor that fails, so the directory is removed
      // here; the reason is saved first because remove overwrites error.
      const std::string reason = error_text(error);
      fs::remove(directory_, error);
      fail(link.string() + ": cannot create a link to " + target.string() + ": " + reason);
    }
  }
  ~LinkDirectory() {
    std::error_code ignored;
    // The link goes first, as fs::remove takes only an empty directory; the rate file itself
    // stays.
    fs::remove(directory_ / UNITRATE_FILE_NAME, ignored);
    fs::remove(directory_, ignored);
  }
  LinkDirectory(const LinkDirectory&) = delete;
  LinkDirectory& operator=(const LinkDirectory&) = delete;

  const fs::path& path() const { return directory_; }

 private:
  fs::path directory_;
};

void change_to(const fs::path& directory) {
  std::error_code error;
  fs::current_path(directory, error);
  if (error) fail(directory.string() + ": cannot change to this directory: " + error_text(error));
}

}  // namespace

int load_through_library(const std::string& path, const std::string& tag, int metric, int mode) {
  std::FILE* const file_check = std::fopen(path.c_str(), "rb");
  if (file_check == nullptr) fail(path + ": cannot open: " + errno_text());
  std::fclose(file_check);

  std::error_code error;
  // Made absolute before any change of directory, after which a relative path would lead
  // elsewhere.
  const fs::path file = fs::absolute(path, error);
  if (error) fail(path + ": " + error.message());
  DirectoryReturn back;
  int result = 0;
  // For example, /data/UCE.DAT is loaded from /data itself, while /data/old.dat is loaded through
  // a link.
  if (file.filename() == UNITRATE_FILE_NAME) {
    change_to(file.parent_path());
    result = load_unit_rate_data(tag.c_str(), metric, mode, 0);
  } else {
    const LinkDirectory link(file);
    change_to(link.path());
    result = load_unit_rate_data(tag.c_str(), metric, mode, 0);
  }
  // Called outright because the destructor ignores failure; here a failed return is reported
  // instead of the load's result.
  back.go_back();
  return result;
}

}  // namespace unitrate::tool
