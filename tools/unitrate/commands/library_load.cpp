#include "commands/library_load.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* LIBRARY_FILE_NAME = "UCE.DAT";

// Changes back to the directory that was current when it was made.
class DirectoryReturn {
 public:
  DirectoryReturn() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) fail("cannot open the current directory: " + errno_text());
  }
  ~DirectoryReturn() {
    if (fd_ >= 0) {
      [[maybe_unused]] const int ignored = ::fchdir(fd_);
      ::close(fd_);
    }
  }
  DirectoryReturn(const DirectoryReturn&) = delete;
  DirectoryReturn& operator=(const DirectoryReturn&) = delete;

  // Goes back now; fails if that is not possible.
  void go_back() {
    const bool back = ::fchdir(fd_) == 0;
    const std::string reason = back ? "" : errno_text();
    ::close(fd_);
    fd_ = -1;
    if (!back) fail("cannot change back to the working directory: " + reason);
  }

 private:
  int fd_;
};

// A temporary directory holding only a link named UCE.DAT, removed again.
class LinkDirectory {
 public:
  explicit LinkDirectory(const fs::path& target) {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "unitrate-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      fail("cannot create a temporary directory in " + base.string() + ": " + errno_text());
    }
    directory_ = pattern;
    const fs::path link = directory_ / LIBRARY_FILE_NAME;
    fs::create_symlink(target, link, error);
    if (error) {
      fs::remove(directory_, error);
      fail(link.string() + ": cannot create a link to " + target.string() + ": " + error.message());
    }
  }
  ~LinkDirectory() {
    std::error_code ignored;
    fs::remove(directory_ / LIBRARY_FILE_NAME, ignored);
    fs::remove(directory_, ignored);
  }
  LinkDirectory(const LinkDirectory&) = delete;
  LinkDirectory& operator=(const LinkDirectory&) = delete;

  const fs::path& path() const { return directory_; }

 private:
  fs::path directory_;
};

void change_to(const fs::path& directory) {
  if (::chdir(directory.c_str()) != 0) {
    fail(directory.string() + ": cannot change to this directory: " + errno_text());
  }
}

}  // namespace

int load_through_library(const std::string& path, const std::string& tag, int metric, int mode) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path + ": cannot open: " + errno_text());
  ::close(fd);

  std::error_code error;
  const fs::path file = fs::absolute(path, error);
  if (error) fail(path + ": " + error.message());
  DirectoryReturn back;
  int result = 0;
  if (file.filename() == LIBRARY_FILE_NAME) {
    change_to(file.parent_path());
    result = load_unit_rate_data(tag.c_str(), metric, mode, 0);
  } else {
    const LinkDirectory link(file);
    change_to(link.path());
    result = load_unit_rate_data(tag.c_str(), metric, mode, 0);
  }
  back.go_back();
  return result;
}

}  // namespace unitrate::tool
