#include "ratefile/rate_file_input.h"

#include <cstring>
#include <memory>
#include <new>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#  include <cerrno>
#  include <climits>
#endif

namespace unitrate {

#if defined(_WIN32)

namespace {

// Opens `path` for reading, shared every way. A path that is UTF-8 (the
// tool's, from its UTF-16 command line) is opened by the wide-character
// call, so that any name a Windows file system takes works; anything else
// is taken as the ANSI code page's, as the narrow call takes it. An ASCII
// name ("UCE.DAT") is the same in both.
HANDLE open_for_reading(const char* path) noexcept {
  constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (size <= 0) {
    return CreateFileA(path, GENERIC_READ, SHARING, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  }
  constexpr int ON_STACK = 260;
  wchar_t stack_name[ON_STACK];
  std::unique_ptr<wchar_t[]> heap_name;
  wchar_t* name = stack_name;
  if (size > ON_STACK) {
    heap_name.reset(new (std::nothrow) wchar_t[static_cast<std::size_t>(size)]);
    if (!heap_name) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return INVALID_HANDLE_VALUE;
    }
    name = heap_name.get();
  }
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name, size);
  return CreateFileW(name, GENERIC_READ, SHARING, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                     nullptr);
}

}  // namespace

FileHandle::FileHandle(const char* path) noexcept : handle_(open_for_reading(path)) {
  LARGE_INTEGER size;
  if (is_open() && GetFileType(handle_) == FILE_TYPE_DISK && GetFileSizeEx(handle_, &size)) {
    size_at_open_ = static_cast<unsigned long long>(size.QuadPart);
  }
}

FileHandle::~FileHandle() {
  if (is_open()) CloseHandle(handle_);
}

bool FileHandle::is_open() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

std::size_t FileHandle::read(unsigned char* into, std::size_t size) noexcept {
  const DWORD want = size > 0x40000000U ? 0x40000000U : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(handle_, into, want, &got, nullptr)) return 0;
  return got;
}

#else

// Opened without blocking: a FIFO that no process has open for writing
// would otherwise keep open() waiting for a writer for ever. Reads block
// again afterwards, so that a connected writer is waited for; without one
// a FIFO reads as empty.
FileHandle::FileHandle(const char* path) noexcept
    : fd_(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (fd_ < 0) return;
  ::fcntl(fd_, F_SETFL, 0);  // O_NONBLOCK was the one status flag set
  struct stat info;
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    size_at_open_ = static_cast<unsigned long long>(info.st_size);
  }
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileHandle::is_open() const noexcept { return fd_ >= 0; }

std::size_t FileHandle::read(unsigned char* into, std::size_t size) noexcept {
  const std::size_t want = size > SSIZE_MAX ? SSIZE_MAX : size;
  for (;;) {
    const ssize_t got = ::read(fd_, into, want);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

#endif

namespace {

std::size_t read_file_handle(void* file, unsigned char* into, std::size_t size) noexcept {
  return static_cast<FileHandle*>(file)->read(into, size);
}

}  // namespace

RateFileInput::RateFileInput(const char* path)
    : file_(std::in_place, path), read_(read_file_handle), source_(&*file_) {
  if (!file_->is_open()) return;
  buffer_.reset(new unsigned char[BLOCK_SIZE]);
  bytes_ = buffer_.get();
  size_hint_ = file_->size_at_open();
  left_to_read_ = size_hint_;
  bounded_ = left_to_read_ != 0;
  is_open_ = true;
}

RateFileInput::RateFileInput(std::span<const unsigned char> bytes) noexcept
    : bytes_(bytes.data()),
      end_(bytes.size()),
      size_hint_(bytes.size()),
      at_end_(true),
      is_open_(true) {}

RateFileInput::RateFileInput(ReadFunction read, void* source, unsigned long long size_hint)
    : read_(read),
      source_(source),
      buffer_(new unsigned char[BLOCK_SIZE]),
      size_hint_(size_hint),
      is_open_(true) {
  bytes_ = buffer_.get();
}

std::size_t RateFileInput::available(std::size_t want) noexcept {
  if (want > BLOCK_SIZE) want = BLOCK_SIZE;
  if (end_ - begin_ >= want || at_end_ || !is_open()) {
    const std::size_t have = end_ - begin_;
    return have < want ? have : want;
  }
  // Only a file or a caller's source gets here: move the unread tail to the front of its
  // buffer and fill the rest in large reads.
  const std::size_t have = end_ - begin_;
  if (have != 0 && begin_ != 0) std::memmove(buffer_.get(), buffer_.get() + begin_, have);
  begin_ = 0;
  end_ = have;
  while (end_ < want) {
    std::size_t room = BLOCK_SIZE - end_;
    if (bounded_ && room > left_to_read_) room = static_cast<std::size_t>(left_to_read_);
    const std::size_t got = room == 0 ? 0 : read_(source_, buffer_.get() + end_, room);
    if (got == 0) {
      at_end_ = true;
      break;
    }
    end_ += got;
    if (bounded_) left_to_read_ -= got;
  }
  return end_ < want ? end_ : want;
}

}  // namespace unitrate
