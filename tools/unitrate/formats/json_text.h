#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// Appends `bytes` as a JSON string, quotes included: for the words of a
// message or an explanation. A text of a rate file goes into JSON through
// append_json_text below.
//
// Texts in a rate file are byte strings in no particular character set,
// and JSON strings are Unicode. Well-formed UTF-8 is written as it is
// (with the escapes JSON requires for '"', '\\' and control characters).
// Every byte that is not part of a well-formed UTF-8 sequence, 0xNN, is
// written as the escape \udcNN: the lone low surrogate U+DC80..U+DCFF.
// No real character is written that way (UTF-8 cannot encode a
// surrogate), so reading \udc80..\udcff back as single bytes restores the
// exact bytes. This is the "surrogateescape" convention: Python's
// json.loads followed by .encode("utf-8", "surrogateescape") gives the
// same bytes.
void append_json_string(std::string& out, std::string_view bytes);

// Appends a rate file text (or a file's name) as a JSON value that every
// JSON tool keeps
// byte for byte: a JSON string when the bytes are well-formed UTF-8, and
// otherwise an object holding all of them in hex, {"hex":"636166ff"}
// (tools such as jq turn the lone surrogates of the escape above into
// U+FFFD, so that form does not survive them). build reads both forms.
void append_json_text(std::string& out, std::string_view bytes);

// The key of the object that holds a text's bytes in hex.
inline constexpr std::string_view HEX_TEXT_KEY = "hex";

// The same as a string of its own, for messages.
std::string json_quoted(std::string_view bytes);

// append_json_text's value as a string of its own.
std::string json_text(std::string_view bytes);

}  // namespace unitrate::tool
