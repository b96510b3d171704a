#include "io/platform_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <sys/stat.h>
#  include <windows.h>
#  include <cstdlib>
#else
#  include <fcntl.h>
#  include <sys/file.h>
#  include <sys/stat.h>
#  include <unistd.h>
#  include <cstdlib>
#  include <ctime>
#endif

namespace unitrate::tool {

namespace {

// An error code as the tool's error: the reason in strerror's words where
// it has such words.
Status status_of(const std::error_code& error) {
  return Status::error(error.default_error_condition().message());
}

Status errno_error() { return status_of({errno, std::generic_category()}); }

}  // namespace

#if defined(_WIN32)

namespace {

Status windows_error(DWORD code) {
  return status_of({static_cast<int>(code), std::system_category()});
}

Status last_windows_error() { return windows_error(GetLastError()); }

constexpr DWORD READ_ONLY = FILE_ATTRIBUTE_READONLY;

// Text in one code page, as the system's wide-character calls take it.
std::wstring wide_text(const std::string& text, UINT code_page, DWORD flags) {
  const int size =
      MultiByteToWideChar(code_page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), static_cast<int>(text.size()), wide.data(),
                      size);
  return wide;
}

bool is_utf8(const std::string& text) {
  return text.empty() || !wide_text(text, CP_UTF8, MB_ERR_INVALID_CHARS).empty();
}

// A path as the tool holds it (see platform_files.h): UTF-8 where it is
// that, else in the ANSI code page.
std::wstring wide_name(const std::string& name) {
  return is_utf8(name) ? wide_text(name, CP_UTF8, 0) : wide_text(name, CP_ACP, 0);
}

std::string narrow_text(const std::wstring& wide, UINT code_page) {
  const int size = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::string utf8_text(const std::wstring& wide) { return narrow_text(wide, CP_UTF8); }

// An argument as the tool holds it: in the ANSI code page, as main's
// arguments were, where that holds it exactly and cannot be taken for
// UTF-8; else in UTF-8.
std::string argument_text(const std::wstring& wide) {
  const std::string ansi = narrow_text(wide, CP_ACP);
  const bool exact = wide_text(ansi, CP_ACP, 0) == wide;
  const bool ascii = std::all_of(ansi.begin(), ansi.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return exact && (ascii || !is_utf8(ansi)) ? ansi : utf8_text(wide);
}

// Six characters for a new file's or directory's name. Only uniqueness
// matters (the name is taken with CREATE_NEW or CreateDirectory, which
// never open what exists), so a counter mixed with the time and the
// process will do.
std::string random_suffix() {
  static unsigned long long counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  unsigned long long bits = static_cast<unsigned long long>(now.QuadPart) ^
                            (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^
                            (++counter * 0x9E3779B97F4A7C15ULL);
  bits *= 0xD6E8FEB86659FD93ULL;
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'X');
  for (char& c : suffix) {
    c = LETTERS[(bits >> 32) % (sizeof LETTERS - 1)];
    bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  return suffix;
}

}  // namespace

std::filesystem::path native_path(const std::string& path) {
  return std::filesystem::path(wide_name(path));
}

std::string path_text(const std::filesystem::path& path) { return utf8_text(path.native()); }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return arguments;
}

std::vector<std::string> command_line_arguments(int argc, wchar_t** wide_argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(argument_text(wide_argv[i]));
  return arguments;
}

void prepare_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

int open_path(const std::string& path, int flags) {
  _doserrno = 0;
  return ::_wopen(wide_name(path).c_str(), flags);
}

std::string open_failure_text() {
  // The C runtime keeps the system's own error code beside errno.
  if (errno == EACCES &&
      (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)) {
    return "held open by another process without sharing";
  }
  return errno_text();
}

namespace {

bool wide_status(const std::string& path, struct _stat64& status) {
  return ::_wstat64(wide_name(path).c_str(), &status) == 0;
}

}  // namespace

FileKind file_kind(const std::string& path) {
  struct _stat64 status {};
  if (!wide_status(path, status)) return FileKind::none;
  if ((status.st_mode & _S_IFMT) == _S_IFREG) return FileKind::regular;
  if ((status.st_mode & _S_IFMT) == _S_IFDIR) return FileKind::directory;
  return FileKind::other;
}

bool regular_file_mode(const std::string& path, unsigned& mode) {
  struct _stat64 status {};
  if (!wide_status(path, status) || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
  mode = status.st_mode & 0777U;
  return true;
}

int make_temporary_file(std::string& pattern) {
  const std::size_t stem = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    pattern.replace(stem, 6, random_suffix());
    // Shared for deletion only: the console control handler removes it
    // while it is open, and a later run that finds it can tell, by opening
    // it without sharing, whether a live run still has it.
    const HANDLE handle =
        CreateFileW(wide_name(pattern).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      DeleteFileW(wide_name(pattern).c_str());
      SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return fd;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return -1;
}

int read_only_open_flags() { return _O_RDONLY | _O_BINARY; }

int write_only_open_flags() { return _O_WRONLY | _O_BINARY; }

namespace {

bool file_number_of_handle(HANDLE handle, std::uint64_t& device, std::uint64_t& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  // A bad descriptor or a failed CreateFileW both arrive as INVALID_HANDLE_VALUE, so this one test
  // covers both callers. The outputs are left untouched on failure.
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  device = info.dwVolumeSerialNumber;
  // The cast must come before the shift, because a DWORD has only 32 bits. High 1 and low 2 give
  // 0x100000002.
  file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

bool file_number_of(int fd, std::uint64_t& device, std::uint64_t& file) {
  return file_number_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), device, file);
}

bool file_number_of(const std::string& path, std::uint64_t& device, std::uint64_t& file) {
  // No access asked for, only the file's attributes; directories too.
  const HANDLE handle = CreateFileW(wide_name(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool found = file_number_of_handle(handle, device, file);
  // This overload opened the handle and must close it; the one above borrows the descriptor's
  // handle and leaves it open.
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return found;
}

Status set_file_mode(int fd, unsigned mode) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
    return last_windows_error();
  }
  if ((mode & 0200) == 0) {
    info.FileAttributes |= READ_ONLY;
  } else {
    info.FileAttributes &= ~READ_ONLY;
  }
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info)) {
    return last_windows_error();
  }
  return {};
}

void copy_owner(int /*fd*/, const std::string& /*path*/) {}

bool may_write_to(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & READ_ONLY) == 0;
}

bool remove_if_abandoned(const std::string& path, long quiet_seconds) {
  // Opened without sharing, which fails while any process has it open;
  // not through a link.
  const HANDLE handle = CreateFileW(wide_name(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO info{};
  FILETIME now_time{};
  GetSystemTimeAsFileTime(&now_time);
  const long long now = (static_cast<long long>(now_time.dwHighDateTime) << 32) |
                        static_cast<long long>(now_time.dwLowDateTime);
  bool removed = false;
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) &&
      (info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      now - info.LastWriteTime.QuadPart >= quiet_seconds * 10'000'000LL) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                         sizeof disposition) != 0;
  }
  CloseHandle(handle);
  return removed;
}

Status sync_file(int fd) { return _commit(fd) == 0 ? Status() : errno_error(); }

Status rename_replacing(const std::string& from, const std::string& to) {
  const std::wstring source = wide_name(from);
  const std::wstring target = wide_name(to);
  constexpr DWORD FLAGS = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(source.c_str(), target.c_str(), FLAGS)) return {};
  const DWORD error = GetLastError();
  // Windows will not replace a read-only file, where rename replaces any:
  // clear the attribute for the move, and put it back if the move fails.
  // The file that takes its place has the attributes of the new one.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool read_only_file = error == ERROR_ACCESS_DENIED &&
                              attributes != INVALID_FILE_ATTRIBUTES &&
                              (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
                                  FILE_ATTRIBUTE_READONLY;
  if (!read_only_file || !SetFileAttributesW(target.c_str(), attributes & ~READ_ONLY)) {
    return windows_error(error);
  }
  if (MoveFileExW(source.c_str(), target.c_str(), FLAGS)) return {};
  const Status retry_error = last_windows_error();
  SetFileAttributesW(target.c_str(), attributes);
  return retry_error;
}

Status remove_file(const std::string& path) {
  const std::wstring name = wide_name(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & READ_ONLY) != 0) {
    SetFileAttributesW(name.c_str(), attributes & ~READ_ONLY);
  }
  return DeleteFileW(name.c_str()) ? Status() : last_windows_error();
}

Status last_system_error() { return last_windows_error(); }

#else

std::filesystem::path native_path(const std::string& path) { return path; }

std::string path_text(const std::filesystem::path& path) { return path.string(); }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return arguments;
}

void prepare_standard_streams() {}

int open_path(const std::string& path, int flags) { return ::open(path.c_str(), flags); }

std::string open_failure_text() { return errno_text(); }

FileKind file_kind(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FileKind::none;
  if (S_ISREG(status.st_mode)) return FileKind::regular;
  if (S_ISDIR(status.st_mode)) return FileKind::directory;
  return FileKind::other;
}

bool regular_file_mode(const std::string& path, unsigned& mode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  mode = status.st_mode & 07777U;
  return true;
}

int make_temporary_file(std::string& pattern) {
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // Locked while open, and so until the process ends however it ends: a
  // later run that finds the file can tell whether a live run still has it.
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

int read_only_open_flags() { return O_RDONLY | O_CLOEXEC | O_NOCTTY; }

int write_only_open_flags() { return O_WRONLY | O_CLOEXEC | O_NOCTTY; }

bool file_number_of(int fd, std::uint64_t& device, std::uint64_t& file) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  device = static_cast<std::uint64_t>(status.st_dev);
  file = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

bool file_number_of(const std::string& path, std::uint64_t& device, std::uint64_t& file) {
  struct stat status {};
  // stat follows symbolic links, so a link and the file it names give the same pair of numbers.
  if (::stat(path.c_str(), &status) != 0) return false;
  device = static_cast<std::uint64_t>(status.st_dev);
  file = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

Status set_file_mode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? Status() : errno_error();
}

void copy_owner(int fd, const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return;
  // Best effort, as the file is replaced either way.
  if (::fchown(fd, status.st_uid, status.st_gid) != 0) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), status.st_gid));
  }
}

bool may_write_to(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return true;
  return (status.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

bool remove_if_abandoned(const std::string& path, long quiet_seconds) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat held {};
  struct stat named {};
  // Not held by a live run, and, while locked here, still the file of
  // that name.
  const bool removed =
      ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      held.st_mtime + quiet_seconds <= ::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

Status sync_file(int fd) { return ::fsync(fd) == 0 ? Status() : errno_error(); }

Status rename_replacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? Status() : errno_error();
}

Status remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? Status() : errno_error();
}

Status last_system_error() { return errno_error(); }

#endif

}  // namespace unitrate::tool
