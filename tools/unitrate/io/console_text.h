#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

namespace unitrate::tool {

// Text for people on standard output and standard error. Redirected to a
// file or a pipe, the bytes are written as they are. On a Windows console,
// which would show bytes in its own code page (CP437 and the like), the
// text is decoded as the tool holds it (see platform_files.h: UTF-8, and
// arguments that the ANSI code page holds in that code page) and written
// as UTF-16 characters, so that a name such as "Données" or a Cyrillic one
// reads as it was typed. Every write is decoded on its own: callers hand
// over whole lines, or at least whole characters.

// Writes `text` to `stream`; false when the stream did not take all of
// it, with errno saying why.
bool write_text(std::FILE* stream, std::string_view text);

// Writes "unitrate: MESSAGE" and a line feed to `stream`, standard error
// unless a test gives another.
void print_message(std::string_view message, std::FILE* stream = stderr);

// A part of a text in one encoding: the characters of more than one byte
// that are well-formed UTF-8 (utf8), or a run of all other bytes, ASCII
// and those of the ANSI code page. ASCII goes with the latter, as it is
// the same in both and some ANSI code pages pair it with a lead byte.
struct TextPiece {
  std::string_view bytes;
  bool utf8 = false;
};
std::vector<TextPiece> text_pieces(std::string_view text);

}  // namespace unitrate::tool
