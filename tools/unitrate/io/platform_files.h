#pragma once

#include <cstdint>
#include <string>
#include <system_error>

// The few file operations whose form differs between POSIX systems and
// Windows. Each returns what went wrong, or an empty error code.
namespace unitrate::tool {

// Standard input, output and error carry bytes as they are, as on POSIX
// systems. On Windows they would otherwise be text streams that turn "\n"
// into "\r\n" and end at a Ctrl-Z byte; elsewhere this does nothing.
void use_binary_standard_streams();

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
std::error_code set_file_mode(int fd, unsigned mode);

// Writes the file's data through to the disk (fsync; _commit on Windows).
std::error_code sync_file(int fd);

// Renames `from` to `to`, replacing the file there, if any, in one step
// (rename). On Windows the C runtime's rename refuses an existing target:
// MoveFileEx replaces it instead, a read-only one too, as rename does.
std::error_code rename_replacing(const std::string& from, const std::string& to);

// Removes the file at `path`, a read-only one too (unlink).
std::error_code remove_file(const std::string& path);

// Why the operating system's last call failed: errno, or on Windows
// GetLastError, which the system's own calls (CreateFile and the like)
// set where the C runtime sets errno.
std::error_code last_system_error();

// The text of an error, in the words of strerror where there are such
// words (Windows codes are mapped to them), else the system's own.
std::string error_text(const std::error_code& error);

}  // namespace unitrate::tool
