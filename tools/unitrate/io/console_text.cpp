/*
 * Splits text into runs of multi-byte UTF-8 and of other bytes, and writes it to a C stream. On
 * Windows, write_text asks whether the stream is a console: if so, it flushes the stream, decodes
 * each run in its own code page into one UTF-16 string and writes that past the stream's buffer.
 * Otherwise the bytes go through fwrite and may still sit in that buffer on return.
 */
#include "io/console_text.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "formats/utf8.h"

#if defined(_WIN32)
#  include <io.h>
#  include <windows.h>
#endif

namespace unitrate::tool {

std::vector<TextPiece> text_pieces(std::string_view text) {
  std::vector<TextPiece> pieces;
  std::size_t start = 0;  // of the piece being gathered
  bool utf8 = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // ASCII gets length 0 and joins the run of other bytes, as does a byte that starts no valid
    // sequence. The bytes 61 C3 A9 62 thus give three pieces: 61, C3 A9 and 62.
    const std::size_t length = byte < 0x80 ? 0 : utf8_sequence_length(text.substr(at));
    const bool is_utf8 = length > 1;
    if (is_utf8 != utf8 && at > start) {
      pieces.push_back({text.substr(start, at - start), utf8});
      start = at;
    }
    utf8 = is_utf8;
    at += is_utf8 ? length : 1;
  }
  if (at > start) pieces.push_back({text.substr(start, at - start), utf8});
  return pieces;
}

#if defined(_WIN32)

namespace {

// The console behind `stream`, or null when it is redirected.
HANDLE console_of(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

void append_wide(std::wstring& wide, std::string_view bytes, UINT code_page) {
  const int size =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (size <= 0) return;
  const std::size_t end = wide.size();
  wide.resize(end + static_cast<std::size_t>(size));
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data() + end,
                      size);
}

bool write_console(HANDLE console, std::string_view text) {
  std::wstring wide;
  for (const TextPiece& piece : text_pieces(text)) {
    append_wide(wide, piece.bytes, piece.utf8 ? CP_UTF8 : CP_ACP);
  }
  // In parts, as older consoles refuse a write larger than their buffer,
  // never parting a surrogate pair.
  constexpr std::size_t PART = 8192;
  std::size_t at = 0;
  while (at < wide.size()) {
    std::size_t size = std::min(PART, wide.size() - at);
    // With a high surrogate at index 8191, this part is 8191 units long and the pair starts the
    // next one. More text follows the part here, so size is still PART and cannot drop to 0.
    if (at + size < wide.size() && IS_HIGH_SURROGATE(wide[at + size - 1])) --size;
    DWORD written = 0;
    if (WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(size), &written, nullptr) ==
            0 ||
        written == 0) {
      // WriteConsoleW reports through GetLastError, but callers look in errno. A write of 0 units
      // counts as a failure too, or the loop would never advance.
      errno = EIO;
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace

bool write_text(std::FILE* stream, std::string_view text) {
  if (HANDLE console = console_of(stream); console != nullptr) {
    // What the stream holds comes first.
    return std::fflush(stream) == 0 && write_console(console, text);
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

#else

bool write_text(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

#endif

void print_message(std::string_view message, std::FILE* stream) {
  std::string line = "unitrate: ";
  line += message;
  line += '\n';
  write_text(stream, line);
}

}  // namespace unitrate::tool
