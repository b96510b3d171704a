#include "io/platform_files.h"

#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace unitrate::tool {

namespace {

std::error_code errno_error() { return {errno, std::generic_category()}; }

}  // namespace

std::string error_text(const std::error_code& error) {
  return error.default_error_condition().message();
}

#if defined(_WIN32)

namespace {

std::error_code windows_error(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

std::error_code last_windows_error() { return windows_error(GetLastError()); }

constexpr DWORD READ_ONLY = FILE_ATTRIBUTE_READONLY;

// A name as the C runtime takes it, in the ANSI code page, for the
// system's wide-character calls.
std::wstring wide_name(const std::string& name) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  return wide;
}

}  // namespace

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

int read_only_open_flags() { return _O_RDONLY | _O_BINARY; }

int write_only_open_flags() { return _O_WRONLY | _O_BINARY; }

namespace {

bool file_number_of_handle(HANDLE handle, std::uint64_t& device, std::uint64_t& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  device = info.dwVolumeSerialNumber;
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
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return found;
}

std::error_code set_file_mode(int fd, unsigned mode) {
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

std::error_code sync_file(int fd) { return _commit(fd) == 0 ? std::error_code{} : errno_error(); }

std::error_code rename_replacing(const std::string& from, const std::string& to) {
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
  const std::error_code retry_error = last_windows_error();
  SetFileAttributesW(target.c_str(), attributes);
  return retry_error;
}

std::error_code remove_file(const std::string& path) {
  const std::wstring name = wide_name(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & READ_ONLY) != 0) {
    SetFileAttributesW(name.c_str(), attributes & ~READ_ONLY);
  }
  return DeleteFileW(name.c_str()) ? std::error_code{} : last_windows_error();
}

std::error_code last_system_error() { return last_windows_error(); }

#else

void use_binary_standard_streams() {}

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
  if (::stat(path.c_str(), &status) != 0) return false;
  device = static_cast<std::uint64_t>(status.st_dev);
  file = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

std::error_code set_file_mode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? std::error_code{} : errno_error();
}

std::error_code sync_file(int fd) { return ::fsync(fd) == 0 ? std::error_code{} : errno_error(); }

std::error_code rename_replacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : errno_error();
}

std::error_code remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code{} : errno_error();
}

std::error_code last_system_error() { return errno_error(); }

#endif

}  // namespace unitrate::tool
