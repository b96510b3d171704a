#pragma once

namespace unitrate::tool {

// The help text on the table formats, shown by build and dump.
inline constexpr const char* TABLE_NOTES = R"(Tables:
  CSV (RFC 4180) with a header row naming the columns, in any order:
  category, code, subcategory (required integers), label1, label2,
  selector1..selector4, result_text, result_code (texts, empty when
  missing), value1, value2 (reals, absent when missing or blank), and
  status (written by dump, ignored by build). Lines starting with '#'
  before the header row are comments.
  JSON Lines: one object per line with the same keys; texts are strings,
  integers and reals numbers, an absent value is null. A first line with
  dataset_tag and unit_system is the header dump writes; build ignores it.
  Texts are trimmed of spaces and tabs and must fit their field with its
  NUL (label1/label2 24 bytes, selector1 3, selector2 28, selector3 5,
  selector4 8, result_text 28, result_code 5).
  Reals: a decimal number, or inf, -inf, nan (0x7fc00000) and
  nan:0xXXXXXXXX for any other NaN bit pattern (strings in JSON).
  A text with bytes that are not UTF-8 appears in JSON as an object of
  its bytes in hex, {"hex":"636166ff"}, which JSON tools keep byte for
  byte; build reads it back, and also the \udcNN escapes (byte 0xNN) of
  earlier dumps. CSV keeps all bytes as they are.)";

}  // namespace unitrate::tool
