// Text for people on standard output and error: how a text splits into
// the parts that a console decodes as UTF-8 and those it decodes in the
// ANSI code page, that a stream which is not a console gets the bytes as
// they are, and that buffered output is written in whole lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "io/console_text.h"
#include "io/output_buffer.h"
#include "support/scratch_dir.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using namespace std::string_literals;
using testing::CaseName;

// A piece as "u:" (UTF-8) or "a:" (other bytes) and its bytes.
std::vector<std::string> pieces_of(const std::string& text) {
  std::vector<std::string> pieces;
  for (const TextPiece& piece : text_pieces(text)) {
    pieces.push_back((piece.utf8 ? "u:" : "a:") + std::string(piece.bytes));
  }
  return pieces;
}

struct PiecesCase {
  const char* name;
  std::string text;
  std::vector<std::string> pieces;
};

void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.name; }

// "Café" in UTF-8 and in CP1252, "Тест" in UTF-8.
const PiecesCase PIECES_CASES[] = {
    {"nothing", "", {}},
    {"ASCII only", "cannot open x.DAT", {"a:cannot open x.DAT"}},
    {"UTF-8 name in a message", "C:\\Caf\xC3\xA9: no", {"a:C:\\Caf", "u:\xC3\xA9", "a:: no"}},
    {"CP1252 name in a message", "C:\\Caf\xE9: no", {"a:C:\\Caf\xE9: no"}},
    {"characters side by side are one piece",
     "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.DAT",
     {"u:\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", "a:.DAT"}},
    {"CP1252 and UTF-8 names in one line", "a\xE9 b\xD0\xA2", {"a:a\xE9 b", "u:\xD0\xA2"}},
    {"four-byte character", "\xF0\x9F\x98\x80!", {"u:\xF0\x9F\x98\x80", "a:!"}},
    {"cut sequence at the end", "x\xE2\x82", {"a:x\xE2\x82"}},
    {"overlong form and surrogate", "\xC0\x80\xED\xA0\x80", {"a:\xC0\x80\xED\xA0\x80"}},
    {"NUL stays", "a\0b"s, {"a:a\0b"s}},
};

class TextPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(TextPieces, SplitsUtf8CharactersFromOtherBytes) {
  EXPECT_EQ(pieces_of(GetParam().text), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextPieces, ::testing::ValuesIn(PIECES_CASES), CaseName());

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A new file of the scratch directory, open for writing and reading back.
std::unique_ptr<std::FILE, FileCloser> scratch_file(const unitrate::testing::ScratchDir& dir) {
  return std::unique_ptr<std::FILE, FileCloser>(std::fopen(dir.file("out").c_str(), "w+b"));
}

std::string contents_of(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  return bytes;
}

// A file is no console: UTF-8, CP1252 bytes, bytes of no encoding and
// line ends reach it unchanged.
TEST(ConsoleText, StreamThatIsNoConsoleGetsTheBytesAsTheyAre) {
  const unitrate::testing::ScratchDir dir;
  const auto file = scratch_file(dir);
  ASSERT_NE(file, nullptr);
  const std::string text = "D\xC3\xA9 \xE9 \xD0\xA2 \xFF\x80\r\n\0end"s;
  EXPECT_TRUE(write_text(file.get(), text));
  print_message("x\xE9y", file.get());
  EXPECT_EQ(contents_of(file.get()), text + "unitrate: x\xE9y\n");
}

// A large buffer goes out through its last line feed, the rest at the end.
TEST(ConsoleText, BufferedOutputIsWrittenInWholeLines) {
  const unitrate::testing::ScratchDir dir;
  const auto file = scratch_file(dir);
  ASSERT_NE(file, nullptr);
  OutputBuffer output(file.get());
  const std::string line = "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82,1\n";
  std::string all;
  while (all.size() < std::size_t{300} * 1024) all += line;
  const std::string rest = "\xD0\xA2\xD0";  // a character cut in two
  output.text() = all + rest;
  output.maybe_flush();
  EXPECT_EQ(contents_of(file.get()), all);
  EXPECT_EQ(output.text(), rest);
  output.text() += "\xB5\n";
  output.finish();
  EXPECT_EQ(contents_of(file.get()), all + rest + "\xB5\n");
}

}  // namespace
}  // namespace unitrate::tool
