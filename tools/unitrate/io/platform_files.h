#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_error.h"

// The few file operations whose form differs between POSIX systems and
// Windows. Those that can fail return ok, or an error whose message is
// the system's reason, in the words of strerror where there are such
// words (Windows codes are mapped to them), else the system's own; the
// caller says what could not be done to which file.
namespace unitrate::tool {

// Paths and arguments. On Windows the tool reads its command line as
// UTF-16 (command_line_arguments) and holds each argument as text in the
// ANSI code page, as main's arguments would be, where that code page holds
// it exactly and the bytes cannot be taken for UTF-8; any other argument
// (a name in Cyrillic or CJK on a Western system) it holds in UTF-8. A
// selector or a tag so keeps the bytes that a Windows host's strings
// would hold, and a path of any name reaches the system whole: the
// functions below take a path that is UTF-8 for UTF-8, any other for the
// ANSI code page, and give the system's wide-character calls what it
// names; they never use a narrow Windows call. Paths that they give back
// (path_text) are UTF-8. On POSIX systems paths and arguments are the
// bytes as given.
std::filesystem::path native_path(const std::string& path);
std::string path_text(const std::filesystem::path& path);

// The program's arguments as text, as above: on Windows from the UTF-16
// command line (`wide_argv`, given by wmain); elsewhere `argv` as it is.
std::vector<std::string> command_line_arguments(int argc, char** argv);
#if defined(_WIN32)
std::vector<std::string> command_line_arguments(int argc, wchar_t** wide_argv);
#endif

// Standard input, output and error carry bytes as they are, as on POSIX
// systems. On Windows they would otherwise be text streams that turn "\n"
// into "\r\n" and end at a Ctrl-Z byte; elsewhere this does nothing.
void prepare_standard_streams();

// open() by a path, with flags such as read_only_open_flags().
int open_path(const std::string& path, int flags);
// Why the last open_path failed, in words: errno's text, but on Windows
// for a file that another process holds open without sharing, which the
// C runtime reports as EACCES ("Permission denied") like a refused ACL.
std::string open_failure_text();

// What `path` names, symbolic links followed.
enum class FileKind { none, regular, directory, other };
FileKind file_kind(const std::string& path);
// The permission bits of the regular file at `path`; false if there is none.
bool regular_file_mode(const std::string& path, unsigned& mode);

// Creates a new file from `pattern`, whose last six characters (XXXXXX)
// are replaced with random ones, open for reading and writing (mkstemp).
// Returns the descriptor, or -1 with the reason in last_system_error().
// On Windows the file may be removed while open (by the console control
// handler), and nothing else may open it meanwhile.
int make_temporary_file(std::string& pattern);

// The open() flags that read a file as bytes: on Windows binary mode (in
// text mode reads drop CRs and stop at a Ctrl-Z byte), elsewhere closed
// on exec and never made the controlling terminal.
int read_only_open_flags();

// The open() flags that write into an existing file that is not a
// regular one (a device, a FIFO): binary mode on Windows, elsewhere closed
// on exec and never made the controlling terminal.
int write_only_open_flags();

// The numbers that tell one file from another: st_dev and st_ino, or on
// Windows, whose stat gives no file number, the volume's serial number and
// the file index. False when the file has none (or does not exist).
bool file_number_of(int fd, std::uint64_t& device, std::uint64_t& file);
bool file_number_of(const std::string& path, std::uint64_t& device, std::uint64_t& file);

// Gives the open file `fd` the permission bits `mode` (fchmod). Windows
// has one of them, the read-only attribute, set when the owner may not
// write.
Status set_file_mode(int fd, unsigned mode);

// Gives the open file `fd` the owner and group of the file at `path`, as
// far as the process may: both (root, or the owner itself), else the group
// alone (a member of it), else neither. Windows: the new file keeps the
// owner and permissions it was created with.
void copy_owner(int fd, const std::string& path);

// Whether the process may write to the existing file at `path`: false
// for a file without any write permission (even for root, who could write
// anyway) or with the read-only attribute on Windows, and for one the
// process could not open for writing.
bool may_write_to(const std::string& path);

// Removes `path` if it is a temporary file of make_temporary_file's that
// is provably abandoned: a regular file of this user's, that no process
// holds (the lock or, on Windows, the open handle of a live run), not
// changed for `quiet_seconds`. True when removed.
bool remove_if_abandoned(const std::string& path, long quiet_seconds);

// Writes the file's data through to the disk (fsync; _commit on Windows).
Status sync_file(int fd);

// Renames `from` to `to`, replacing the file there, if any, in one step
// (rename). On Windows the C runtime's rename refuses an existing target:
// MoveFileEx replaces it instead, a read-only one too, as rename does.
Status rename_replacing(const std::string& from, const std::string& to);

// Removes the file at `path`, a read-only one too (unlink).
Status remove_file(const std::string& path);

// Why the operating system's last call failed: errno, or on Windows
// GetLastError, which the system's own calls (CreateFile and the like)
// set where the C runtime sets errno.
Status last_system_error();

}  // namespace unitrate::tool
