/*
 * Builds the rate records and the file images that the fuzzers start from. A fixed list of records
 * is extended with a group sharing one key, and the library's writer encodes the result under
 * several headers. Shorter files come from picking records by position or cutting the finished
 * bytes. Positions therefore matter: the lookup fuzzer loads the first file and compares its
 * records with the record list index by index.
 */
#include "sample_rate_files.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace unitrate::fuzz {

namespace {

// Copies the pattern bit for bit, which lets a caller pick an exact NaN; a numeric cast of
// 0x7FC00001 would give a large ordinary number instead.
float from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Subcategory comes before code here, while the lookup takes code first. Both are int32, so a swap
// compiles silently: record(1, 2, 20, ...) means subcategory 2, code 20.
RateFileRecord record(std::int32_t category, std::int32_t subcategory, std::int32_t code,
                      std::string s1, std::string s2, std::string s3, std::string s4,
                      std::string result_text, std::string result_code, float value1,
                      float value2) {
  RateFileRecord r;
  r.category = category;
  r.subcategory = subcategory;
  r.code = code;
  r.label1 = "label " + std::to_string(code);
  r.label2 = "second label";
  r.selector1 = std::move(s1);
  r.selector2 = std::move(s2);
  r.selector3 = std::move(s3);
  r.selector4 = std::move(s4);
  r.result_text = std::move(result_text);
  r.result_code = std::move(result_code);
  r.value1 = value1;
  r.value2 = value2;
  return r;
}

// Stands for a value the record does not hold. Zero is a held value: selector "B" with a code and
// value2 0.0F gets status 4 + 1 = 5.
constexpr float NO = ABSENT_VALUE;

// One record of each kind the loader and the lookup tell apart.
std::vector<RateFileRecord> listed_records() {
  // Both patterns have all exponent bits set and a nonzero fraction; the fraction's top bit is set
  // in the quiet NaN and clear in the signaling one. NaNs never compare equal, so checks on them
  // must compare bits.
  const float nan = from_bits(0x7FC00001);
  const float snan = from_bits(0x7F800001);
  const float inf = std::numeric_limits<float>::infinity();
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const std::int32_t small = std::numeric_limits<std::int32_t>::min();
  // Add new records behind the first five, since sample_files() takes those by index. Texts with
  // an inner NUL need the explicit length, as a plain literal would end at that NUL.
  return {
      record(0, 0, 0, "", "", "", "", "", "", NO, NO),                      // status 0
      record(0, 1, 10, "AB", "X", "1", "Q", "all four", "C1", 1.5F, 2.5F),  // 15
      record(1, 2, 20, "A", "", "", "", "text only", "", NO, NO),           // 8
      record(1, 2, 20, "B", "", "", "", "", "CODE5", NO, 0.0F),             // 5
      record(1, 2, 20, "C", "", "", "", "", "", -999.5F, NO),               // 2
      record(1, 2, 21, " S ", "\tsel two\t", "s3", "s4", "  padded  ", " c ", 0.0F, NO),
      record(2, 3, 30, "D", "", "", "", "DELETE", "", NO, 7.0F),     // -1
      record(2, 3, 30, "D", "", "", "", "second", "X", 1.0F, 1.0F),  // shadowed
      record(2, 3, 31, "E", "", "", "", "DELETE", "", 0.0F, NO),     // 10
      record(2, 3, 32, "F", "", "", "", "delete", "", NO, NO),       // 8
      record(2, 3, 33, "G", "", "", "", "DELETED", "", NO, NO),      // 8
      record(3, 4, 40, "H", "", "", "", "", "", nan, snan),          // 3
      record(3, 4, 41, "I", "", "", "", "", "", inf, -inf),          // 3
      // Texts that fill their field, without a NUL.
      record(4, 5, 50, "WXYZ", std::string(29, 'b'), "666666", "999999999", std::string(29, 'r'),
             "CCCCCC", 1.0F, NO),
      // Bytes after the NUL are ignored; inner blanks stay.
      record(4, 5, 51, std::string("A\0Z", 3), std::string("in ner\0junk", 11), "", "",
             std::string("RES\0XYZ", 7), std::string("AB\0XYZ", 6), NO, 3.0F),
      record(4, 5, 52, "\t \t ", "   ", "", "", "\r\n", "\xA0", NO, NO),
      // Triples that share a key: (2, 2, 5) and (1, 12, 5).
      record(2, 2, 5, "K", "", "", "", "plain", "", NO, NO),
      record(1, 12, 5, "K", "", "", "", "alias", "", NO, NO),
      record(0, 1, 100000000, "L", "", "", "", "code alias", "", NO, NO),
      // Negative and extreme numbers.
      record(-1, 0, 5, "N", "", "", "", "negative", "", NO, NO),
      record(-7, -3, -9, "M", "", "", "", "", "neg", NO, NO),
      record(big, big, big, "Z", "", "", "", "max", "", NO, NO),
      record(small, small, small, "Z", "", "", "", "min", "", NO, NO),
      record(0, 9, 99999999, "", "", "", "", "", "", 0.0F, 0.0F),
  };
}

// One key with more records than the store's table keeps of a key (it
// gets a list of its own), some with the same selectors as earlier ones,
// which those shadow, among its first records too; the first ones say
// DELETE or have status 0.
void add_crowded_key(std::vector<RateFileRecord>& records) {
  // This deletion must stay ahead of the last S0 record below: looking up S0 with the other
  // selectors blank gives -1, not that record's 8 + 2 = 10.
  records.push_back(record(5, 6, 60, "S0", "", "", "", "DELETE", "", NO, NO));
  records.push_back(record(5, 6, 60, "S1", "", "", "", "", "", NO, NO));
  records.push_back(record(5, 6, 60, "S1", "", "", "", "shadowed", "", 1.0F, NO));
  // Selector1 repeats after nine rounds, but nine is odd, so selector2 flips: i = 0 gives S0 with
  // "", i = 9 gives S0 with "odd". All twelve stay distinct, and "Q" separates them from the
  // records outside the loop.
  for (int i = 0; i < 12; ++i) {
    const std::string s1 = "S" + std::to_string(i % 9);
    records.push_back(record(5, 6, 60, s1, i % 2 == 0 ? "" : "odd", "", "Q",
                             "crowded " + std::to_string(i), "C", static_cast<float>(i), NO));
  }
  records.push_back(record(5, 6, 60, "S0", "", "", "", "shadowed too", "", 2.0F, NO));
}

}  // namespace

std::vector<RateFileRecord> sample_records() {
  std::vector<RateFileRecord> records = listed_records();
  add_crowded_key(records);
  return records;
}

std::vector<SampleFile> sample_files() {
  const std::vector<RateFileRecord> records = sample_records();
  const std::vector<RateFileRecord> first_two(records.begin(), records.begin() + 2);
  // These three share category 1, so a load into an empty store with mode 1 finds no category 0
  // and returns -3.
  const std::vector<RateFileRecord> one_category{records[2], records[3], records[4]};
  // Category 0 alone is what mode 2 rejects with -4.
  const std::vector<RateFileRecord> zero_only{records[0]};
  const std::string all = encode_rate_file({"TAG", "MET"}, records);
  // The full metric file must stay first and load with result 1, or the lookup fuzzer aborts at
  // startup. "MET." is not "MET", hence metric false there, while " MET" counts once trimmed. The
  // short header keeps five bytes: the four-byte tag and one byte of the unit system.
  return {
      {"all_metric", all, "TAG", true},
      {"all_not_metric", encode_rate_file({"TAG", "IMP"}, records), "TAG", false},
      {"blank_header", encode_rate_file({" \t", " MET"}, first_two), "", true},
      {"full_fields", encode_rate_file({"ABCD", "MET."}, first_two), "ABCD", false},
      {"header_only", encode_rate_file({"T", "MET"}, {}), "T", true},
      {"one_category", encode_rate_file({"T", ""}, one_category), "T", false},
      {"zero_only", encode_rate_file({"T", ""}, zero_only), "T", false},
      {"fragment", all.substr(0, 8 + 153 * 3 + 70), "TAG", true},
      {"category_fragment", all.substr(0, 8 + 153 + 4), "TAG", true},
      {"short_header", all.substr(0, 5), "TAG", true},
      {"empty", "", "", false},
  };
}

}  // namespace unitrate::fuzz
