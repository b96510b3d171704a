#include "io/output_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/console_text.h"
#include "io/input_file.h"
#include "io/platform_files.h"
#include "io/signal_cleanup.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

namespace fs = std::filesystem;

// `path` with every symbolic link in its last component followed, as far
// as the links go (a link to a name not yet taken gives that name).
std::string resolve_links(std::string path) {
#if defined(_WIN32)
  // Making links takes a privilege on Windows; a name is written as given.
  return path;
#else
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return path;
    target.resize(static_cast<std::size_t>(length));
    const fs::path next(target);
    path = next.is_absolute() ? target : (fs::path(path).parent_path() / next).string();
  }
  fail(Status::in_file(path, "too many levels of symbolic links"));
#endif
}

unsigned mode_for(const std::string& path) {
  unsigned mode = 0;
  if (regular_file_mode(path, mode)) return mode;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666U & ~static_cast<unsigned>(mask);
}

// How long a temporary file that no live run holds must have been left
// alone before it counts as abandoned: a live run holds its own from the
// moment it exists (the lock is taken right after), but one of an older
// version of the tool, which held none, is still written meanwhile.
constexpr long ABANDONED_AFTER_SECONDS = 600;

// Removes the temporary files that earlier runs replacing `target` left
// behind when they were killed (SIGKILL, a crash, a power cut), with a
// note for each unless `quiet`: the names this class makes beside the target, that no
// live run holds.
void remove_abandoned_temporaries(const fs::path& directory, const std::string& target_name,
                                  bool quiet) {
  const std::string prefix = "." + target_name + ".tmp-";
  std::error_code error;
  for (fs::directory_iterator entries(directory, error), end; !error && entries != end;
       entries.increment(error)) {
    const std::string name = path_text(entries->path().filename());
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    const std::string path = path_text(entries->path());
    if (remove_if_abandoned(path, ABANDONED_AFTER_SECONDS) && !quiet) {
      print_message(path + ": removed, the temporary file of an earlier run that did not finish");
    }
  }
}

void sync_directory_of(const std::string& path) {
#if !defined(_WIN32)  // Windows: MoveFileEx wrote the rename through
  const fs::path directory =
      fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done either way
  ::close(fd);
#else
  static_cast<void>(path);
#endif
}

}  // namespace

FileIdentity output_identity(const std::string& path) {
  FileIdentity identity;
  identity.known = path == "-" ? file_number_of(STDOUT_FILENO, identity.device, identity.inode)
                               : file_number_of(path, identity.device, identity.inode);
  return identity;
}

void refuse_output_over_input(const std::string& output, const std::string& input,
                              std::string_view command) {
  const FileIdentity input_identity = input_identity_of(input);
  if (input_identity.known && output_identity(output) == input_identity) {
    fail(Status::in_file(
        output, "is the input " + (input == "-" ? std::string(STDIN_NAME) : input) + " itself; " +
                    std::string(command) + " would destroy it (write to another file)"));
  }
}

OutputFile::OutputFile(const std::string& path, bool quiet) : path_(path) {
  if (path == "-") {
    if (::isatty(STDOUT_FILENO) == 1) {
      fail(Status::in_file(path,
                           "standard output is a terminal; redirect it, or name a file with -o"));
    }
    fd_ = STDOUT_FILENO;
    owned_ = false;
    return;
  }
  const FileKind kind = file_kind(path);
  if (kind == FileKind::directory) fail(Status::in_file(path, "is a directory, not a file"));
  if (kind == FileKind::other) {
    fd_ = open_path(path, write_only_open_flags());
    if (fd_ < 0) fail(Status::in_file(path, "cannot open for writing: " + errno_text()));
    return;
  }

  target_ = resolve_links(path);
  // A file without write permission is one its owner keeps from changes,
  // though its directory lets it be replaced (as rename, mv and sed -i
  // replace it): replaced all the same, as before, but not unseen.
  if (kind == FileKind::regular && !quiet && !may_write_to(target_)) {
    print_message(path +
                  ": warning: the file is read-only; it is replaced by one that is read-only too");
  }
  const fs::path target = native_path(target_);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = path_text(target.filename());
  remove_abandoned_temporaries(directory, name, quiet);
  temporary_ = path_text(directory / native_path("." + name + ".tmp-XXXXXX"));
  // Known to the signal handler from the moment it exists.
  fd_ = create_remembered_temporary_file(temporary_);
  if (fd_ < 0) {
    const Status reason = last_system_error();
    temporary_.clear();
    fail(Status::in_file(path, "cannot create a temporary file beside it: " + reason.message()));
  }
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits, which the mode then puts back.
  if (kind == FileKind::regular) copy_owner(fd_, target_);
  if (const Status error = set_file_mode(fd_, mode_for(target_)); !error.ok()) {
    fail_write(error.message());
  }
}

OutputFile::~OutputFile() { discard(); }

// Can be called again at no cost, since it resets what it releases; after a commit it finds
// nothing to do. The file is removed before it is forgotten, so that a signal in between still
// finds it remembered.
void OutputFile::discard() {
  if (fd_ >= 0 && owned_) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    remove_file(temporary_);
    forget_temporary_file();
    temporary_.clear();
  }
}

void OutputFile::fail_write(const std::string& reason) {
  const bool replacing = !temporary_.empty();
  discard();
  fail(Status::in_file(
      path_, "cannot write: " + reason + (replacing ? "; " + path_ + " is left as it was" : "")));
}

void OutputFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail_write(errno_text());
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputFile::commit() {
  if (temporary_.empty()) {
    if (owned_ && ::close(fd_) != 0) {
      fd_ = -1;
      fail(Status::in_file(path_, "cannot write: " + errno_text()));
    }
    fd_ = -1;
    return;
  }
  if (const Status error = sync_file(fd_); !error.ok()) fail_write(error.message());
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail_write(errno_text());
  if (const Status error = rename_replacing(temporary_, target_); !error.ok()) {
    discard();
    fail(Status::in_file(
        path_, "cannot replace: " + error.message() + "; " + path_ + " is left as it was"));
  }
  forget_temporary_file();
  temporary_.clear();
  sync_directory_of(target_);
}

}  // namespace unitrate::tool
