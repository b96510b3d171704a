/*
 * Holds the decoder and the writer to a byte layout spelled out by hand. The hand-made record is
 * decoded field by field, produced again by the writer, and sent full circle through
 * decode_record, to_file_record and encode_record. The other tests cover the file header, texts
 * that just fill or exceed their field, and a text with a NUL inside.
 */
#include "ratefile/rate_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "ratefile/record_decoder.h"
#include "support/fixture_file.h"

namespace unitrate {
namespace {

// A record laid out by hand, offset by offset, so that the layout is
// checked independently of the writer and reader that share it.
std::string hand_made_record() {
  // A record is 153 bytes: its last field starts at 149 and takes 4. The NUL fill ends each text
  // that is shorter than its field, and put overwrites as many bytes as it inserts, so the length
  // never changes.
  std::string bytes(153, '\0');
  auto put = [&](std::size_t offset, const std::string& text) {
    bytes.replace(offset, text.size(), text);
  };
  put(0, std::string("\x0C\x00\x00\x00", 4));    // category 12
  put(4, "first label");                         // label1
  put(29, std::string("\x03\x00\x00\x00", 4));   // subcategory 3
  // The low byte comes first: D7 11 stands for 0x11D7 = 4567.
  put(33, std::string("\xD7\x11\x00\x00", 4));   // code 4567
  put(37, "S1");                                 // selector1
  put(41, "second label");                       // label2
  put(66, "selector two");                       // selector2
  put(95, "S3");                                 // selector3
  put(101, "S4");                                // selector4
  put(110, "result");                            // result_text
  put(139, "R1");                                // result_code
  put(145, std::string("\x00\x00\x80\x3F", 4));  // value1 1.0
  put(149, std::string("\x00\xC0\x79\xC4", 4));  // value2 absent
  return bytes;
}

TEST(RateFileLayout, HandMadeRecordDecodesFieldByField) {
  const std::string bytes = hand_made_record();
  RateRecord record;
  decode_record(reinterpret_cast<const unsigned char*>(bytes.data()), record);
  EXPECT_EQ(record.category, 12);
  EXPECT_EQ(record.subcategory, 3);
  EXPECT_EQ(record.code, 4567);
  EXPECT_EQ(record.label1.view(), "first label");
  EXPECT_EQ(record.label2.view(), "second label");
  EXPECT_EQ(record.selector1.view(), "S1");
  EXPECT_EQ(record.selector2.view(), "selector two");
  EXPECT_EQ(record.selector3.view(), "S3");
  EXPECT_EQ(record.selector4.view(), "S4");
  EXPECT_EQ(record.result_text.view(), "result");
  EXPECT_EQ(record.result_code.view(), "R1");
  EXPECT_EQ(record.value1, 1.0F);
  EXPECT_EQ(testing::bits_of(record.value2), 0xC479C000U);
  // One flag for each result that is present; value2 holds the absent marker -999 and adds none.
  EXPECT_EQ(record.status, HAS_RESULT_TEXT + HAS_RESULT_CODE + HAS_VALUE1);
}

TEST(RateFileWriter, WritesTheHandMadeLayout) {
  RateFileRecord record;
  record.category = 12;
  record.label1 = "first label";
  record.subcategory = 3;
  record.code = 4567;
  record.selector1 = "S1";
  record.label2 = "second label";
  record.selector2 = "selector two";
  record.selector3 = "S3";
  record.selector4 = "S4";
  record.result_text = "result";
  record.result_code = "R1";
  record.value1 = 1.0F;
  // Filled with a byte other than NUL, so that padding the writer failed to write would show.
  // value2 is left at its default, which must come out as the absent marker.
  std::string bytes(153, '\x55');
  encode_record(record, reinterpret_cast<unsigned char*>(bytes.data()));
  EXPECT_EQ(bytes, hand_made_record());
}

// Every field goes from the file through the decoder and back through
// to_file_record and the writer to the same bytes: a signalling NaN in
// value2 included.
TEST(RateFileWriter, DecodedRecordWritesBackItsOwnBytes) {
  std::string bytes = hand_made_record();
  bytes.replace(149, 4, std::string("\x01\x00\xA0\x7F", 4));  // value2 0x7FA00001
  RateRecord decoded;
  decode_record(reinterpret_cast<const unsigned char*>(bytes.data()), decoded);
  std::string written(153, '\x55');
  encode_record(to_file_record(decoded), reinterpret_cast<unsigned char*>(written.data()));
  EXPECT_EQ(written, bytes);
}

TEST(RateFileWriter, FileIsHeaderThenRecords) {
  const RateFileHeader header{"AB", "MET"};
  const std::vector<RateFileRecord> records(2);
  const std::string bytes = encode_rate_file(header, records);
  // An 8-byte header and two records: 8 + 306 = 314.
  ASSERT_EQ(bytes.size(), 8U + 2U * 153U);
  EXPECT_EQ(bytes.substr(0, 8), std::string("AB\0\0MET\0", 8));
}

TEST(RateFileWriter, TextFillingItsFieldGetsNoNulAndLongerIsRefused) {
  RateFileRecord record;
  // selector1 takes bytes 37 to 40, so four letters leave no room for a NUL, and a fifth is
  // refused with an exception, not cut off.
  record.selector1 = "ABCD";
  unsigned char bytes[153];
  encode_record(record, bytes);
  EXPECT_EQ(std::memcmp(bytes + 37, "ABCD", 4), 0);
  EXPECT_EQ(bytes[41], 0);  // label2 starts right after, empty
  record.selector1 = "ABCDE";
  EXPECT_THROW(encode_record(record, bytes), std::length_error);
  EXPECT_THROW(encode_header(RateFileHeader{"TOOLONG", ""}, bytes), std::length_error);
}

TEST(RateFileWriter, RawBytesOfATextAreWrittenAsGiven) {
  RateFileRecord record;
  // The explicit length keeps the bytes after the NUL. The writer copies all six, while the
  // decoder stops at the NUL and gives AB.
  record.result_code = std::string("AB\0XYZ", 6);
  unsigned char bytes[153];
  encode_record(record, bytes);
  EXPECT_EQ(std::memcmp(bytes + 139, "AB\0XYZ", 6), 0);
  RateRecord decoded;
  decode_record(bytes, decoded);
  EXPECT_EQ(decoded.result_code.view(), "AB");
}

}  // namespace
}  // namespace unitrate
