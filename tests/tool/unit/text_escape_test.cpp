// UTF-8 sequences and the JSON string escape: which bytes are UTF-8, how
// each byte is written, and that any byte string survives the escape and
// the reader's decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "formats/json_scanner.h"
#include "formats/json_text.h"
#include "formats/utf8.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using namespace std::string_literals;
using testing::CaseName;

struct SequenceCase {
  const char* name;
  // A std::string, so that a case can hold a NUL. The literal then needs the s suffix, or the
  // string would end at the NUL and be empty.
  std::string bytes;
  std::size_t length;  // of the well-formed sequence at the start, 0 for none
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// The cases sit on both sides of each limit. After E0 the second byte must be at least A0, since
// E0 9F BF would be U+07FF, which fits two bytes. After ED it may not pass 9F, where the
// surrogates begin. After F0 it starts at 90, and after F4 it ends at 8F, because F4 90 80 80
// would be 0x110000.
const SequenceCase SEQUENCE_CASES[] = {
    {"nothing", "", 0},
    {"NUL", "\0"s, 1},
    {"ASCII, followed by more", "Ab", 1},
    {"DEL", "\x7F", 1},
    {"stray continuation byte", "\x80", 0},
    {"last continuation byte", "\xBF", 0},
    {"overlong two bytes", "\xC0\x80", 0},
    {"overlong two bytes, highest", "\xC1\xBF", 0},
    {"lowest two bytes", "\xC2\x80", 2},
    {"highest two bytes", "\xDF\xBF", 2},
    {"two bytes, cut", "\xC3", 0},
    {"two bytes, second not a continuation", "\xC3\x41", 0},
    {"overlong three bytes", "\xE0\x9F\xBF", 0},
    {"lowest three bytes", "\xE0\xA0\x80", 3},
    {"last before the surrogates", "\xED\x9F\xBF", 3},
    {"first surrogate", "\xED\xA0\x80", 0},
    {"last surrogate", "\xED\xBF\xBF", 0},
    {"first after the surrogates", "\xEE\x80\x80", 3},
    {"highest three bytes", "\xEF\xBF\xBF", 3},
    {"three bytes, cut", "\xE2\x82", 0},
    {"three bytes, third not a continuation", "\xE2\x82\x41", 0},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
    {"lowest four bytes", "\xF0\x90\x80\x80", 4},
    {"highest code point", "\xF4\x8F\xBF\xBF", 4},
    {"above the highest code point", "\xF4\x90\x80\x80", 0},
    {"lead byte F5", "\xF5\x80\x80\x80", 0},
    {"four bytes, cut", "\xF0\x9F\x98", 0},
    {"four bytes, fourth not a continuation", "\xF0\x9F\x98\xC0", 0},
    {"byte FF", "\xFF", 0},
};

class Utf8Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequence, LengthOfTheWellFormedSequenceAtTheStart) {
  EXPECT_EQ(utf8_sequence_length(GetParam().bytes), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Sequence, ::testing::ValuesIn(SEQUENCE_CASES), CaseName());

// Every code point, surrogates excepted, written as UTF-8 is one
// well-formed sequence of the length its range gives.
TEST(Utf8Sequence, EveryCodePointWrittenIsOneWellFormedSequence) {
  int failures = 0;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates have no well-formed UTF-8. Without them 1,112,064 code points are checked.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string bytes;
    append_utf8(bytes, cp);
    const std::size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    // Checks the writer by the number of bytes and the recognizer by its answer for them. The
    // counter is raised only on a mismatch, as && stops before it otherwise.
    if ((bytes.size() != expected || utf8_sequence_length(bytes) != expected) && ++failures <= 10) {
      ADD_FAILURE() << std::hex << "U+" << cp;
    }
  }
  EXPECT_EQ(failures, 0);
}

struct EscapeCase {
  const char* name;
  std::string bytes;
  // Includes the enclosing quotes, which json_quoted writes itself.
  std::string json;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

const EscapeCase ESCAPE_CASES[] = {
    {"empty", "", R"("")"},
    {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
    {"solidus stays", "a/b", R"("a/b")"},
    {"short escapes", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
    {"NUL", "\0"s, R"("\u0000")"},
    {"other control characters", "\x01\x1F", R"("\u0001\u001f")"},
    {"DEL stays", "\x7F", "\"\x7F\""},
    {"UTF-8 stays", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
    {"byte FF", "\xFF", R"("\udcff")"},
    {"stray continuation byte",
     "a\x80"
     "b",
     R"("a\udc80b")"},
    {"cut sequence", "\xE2\x82", R"("\udce2\udc82")"},
    {"encoded surrogate", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
    {"overlong form", "\xC0\xAF", R"("\udcc0\udcaf")"},
    {"cut sequence before ASCII",
     "\xC3"
     "A",
     R"("\udcc3A")"},
};

class JsonString : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonString, WritesEachByteAsTheEscapeSays) {
  EXPECT_EQ(json_quoted(GetParam().bytes), GetParam().json);
}

TEST_P(JsonString, ReadsBackToTheSameBytes) {
  const std::string json = json_quoted(GetParam().bytes);
  JsonScanner scanner(json, 1, "t.jsonl");
  EXPECT_EQ(scanner.string(), GetParam().bytes);
  // Makes sure the closing quote was the last thing read, so nothing is left over after the
  // string.
  EXPECT_TRUE(scanner.at_end());
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonString, ::testing::ValuesIn(ESCAPE_CASES), CaseName());

// Random byte strings, half of them made of pieces of UTF-8 so that
// well-formed, cut and mixed sequences all occur, survive the escape.
TEST(JsonString, AnyByteStringSurvivesTheEscape) {
  // Pieces can also join up: E2, 82 and 82 in a row make one well-formed sequence out of three
  // broken ones.
  const std::string pieces[] = {"a",
                                "\"",
                                "\\",
                                "\n",
                                "\x01",
                                "\xC3\xA9",
                                "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80",
                                "\xED\xA0\x80",
                                "\xE2",
                                "\x82",
                                "\xFF"};
  std::mt19937 random(7);
  int failures = 0;
  for (int i = 0; i < 20'000; ++i) {
    std::string bytes;
    // From 0 to 11 units, so empty strings occur as well.
    const auto length = random() % 12;
    for (std::uint32_t n = 0; n < length; ++n) {
      // Even rounds take raw bytes, which seldom form long sequences. Odd rounds put pieces
      // together.
      if (i % 2 == 0) {
        bytes.push_back(static_cast<char>(random() & 0xFF));
      } else {
        bytes += pieces[random() % std::size(pieces)];
      }
    }
    const std::string json = json_quoted(bytes);
    JsonScanner scanner(json, 1, "t.jsonl");
    // The JSON form is printed because the raw bytes may hold control characters or bytes that are
    // not UTF-8.
    if (scanner.string() != bytes && ++failures <= 10) ADD_FAILURE() << json;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace unitrate::tool
