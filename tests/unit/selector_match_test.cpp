// SelectorQuery against the rule it implements (trim the caller's text,
// then compare exactly), on every stored length of every selector field.
// Each caller's text lies in a heap block exactly as long as the text and
// its NUL, so that under AddressSanitizer a read past a NUL is an error.
#include "lookup/selector_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_record.h"
#include "store/trim_blanks.h"

namespace unitrate {
namespace {

std::unique_ptr<char[]> exact_c_string(const std::string& text) {
  auto bytes = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
  return bytes;
}

// Stored selectors: field `field` holds `text`, the others fixed short texts.
SlotImage slot_with(std::size_t field, const std::string& text) {
  RateRecord record;
  assign(record.selector1, field == 0 ? text : "S1");
  assign(record.selector2, field == 1 ? text : "the second");
  assign(record.selector3, field == 2 ? text : "S3");
  assign(record.selector4, field == 3 ? text : "");
  SlotImage image;
  pack_record(record, make_rate_key(1, 1, 1), image);
  return image;
}

std::string stored_text(const RateRecord& record, std::size_t field) {
  const std::string_view views[4] = {record.selector1.view(), record.selector2.view(),
                                     record.selector3.view(), record.selector4.view()};
  return std::string(views[field]);
}

// Texts a caller might give for a stored `text`: itself, with blanks
// around, one byte changed at each place, cut, longer, and with a blank or
// a NUL inside.
std::vector<std::string> queries_for(const std::string& text) {
  std::vector<std::string> q = {text,       " " + text, text + "\t", " \t" + text + "  \t",
                                text + "x", "x" + text, text + " x", "",
                                " ",        "\t\t"};
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    q.push_back(changed);
    q.push_back(text.substr(0, at));
    q.push_back(text.substr(0, at) + " " + text.substr(at));
    q.push_back(text.substr(0, at) + std::string(1, '\0') + text.substr(at));
  }
  q.push_back(std::string(300, 'a'));
  q.push_back(std::string(300, ' ') + text);
  return q;
}

TEST(SelectorMatch, AgreesWithTrimThenCompareOnEveryLengthOfEveryField) {
  for (std::size_t field = 0; field < 4; ++field) {
    for (std::size_t length = 0; length <= SELECTOR_WIDTHS[field]; ++length) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>('A' + (i * 7 + field) % 26);
      }
      const SlotImage image = slot_with(field, text);
      const RateRecord record = unpack_record(image.slot, image.overflow);
      ASSERT_EQ(stored_text(record, field), text);
      for (const std::string& query : queries_for(text)) {
        std::unique_ptr<char[]> given[4] = {
            exact_c_string(stored_text(record, 0)), exact_c_string(stored_text(record, 1)),
            exact_c_string(stored_text(record, 2)), exact_c_string(stored_text(record, 3))};
        given[field] = exact_c_string(query);
        SelectorQuery selectors(given[0].get(), given[1].get(), given[2].get(), given[3].get());
        const bool expected = trim_blanks(query.c_str()) == text;
        EXPECT_EQ(selectors.matches(image.slot), expected)
            << "field " << field << ", stored '" << text << "', given '" << query << "'";
        if (expected) {
          EXPECT_EQ(selectors.matched_end(), image.slot.bytes + result_text_offset(image.slot));
        }
      }
    }
  }
}

TEST(SelectorMatch, OneQueryAgainstSeveralRecordsOfAKey) {
  // The wide selector is trimmed once, at the first record of the key,
  // and must still decide for the records after it.
  const SlotImage first = slot_with(1, "alpha beta");
  const SlotImage second = slot_with(1, "alpha  beta");
  const SlotImage third = slot_with(1, "alpha beta gamma");
  const auto s1 = exact_c_string("S1");
  const auto s2 = exact_c_string("  alpha beta gamma\t");
  const auto s3 = exact_c_string("S3");
  const auto s4 = exact_c_string("");
  SelectorQuery selectors(s1.get(), s2.get(), s3.get(), s4.get());
  EXPECT_FALSE(selectors.matches(first.slot));
  EXPECT_FALSE(selectors.matches(second.slot));
  EXPECT_TRUE(selectors.matches(third.slot));
}

TEST(SelectorMatch, WideSelectorMeasuredAtARecordWhoseFirstSelectorDiffers) {
  // The wide selector is measured at the key's first record even where
  // that record's first selector already differs; the measure must then
  // decide for the record that follows. The wide texts fill their whole
  // field, and the caller's carries blanks past it, or one byte more.
  const std::string full(SELECTOR_WIDTHS[1], 'w');
  RateRecord other;
  assign(other.selector1, "X1");
  assign(other.selector2, full);
  SlotImage first;
  pack_record(other, make_rate_key(1, 1, 1), first);
  const SlotImage second = slot_with(1, full);
  struct Case {
    std::string given;
    bool matches_second;
  };
  for (const Case& c : {Case{full, true}, Case{" \t" + full + " \t ", true},
                        Case{full + "w", false}, Case{full.substr(1), false}}) {
    const auto s1 = exact_c_string("S1");
    const auto s2 = exact_c_string(c.given);
    const auto s3 = exact_c_string("S3");
    const auto s4 = exact_c_string("");
    SelectorQuery selectors(s1.get(), s2.get(), s3.get(), s4.get());
    EXPECT_FALSE(selectors.matches(first.slot)) << "'" << c.given << "'";
    EXPECT_EQ(selectors.matches(second.slot), c.matches_second) << "'" << c.given << "'";
  }
}

TEST(SelectorMatch, TrimSelectorMeasuresWithoutTheBlanks) {
  const auto text = exact_c_string(" \t ab c \t");
  const TrimmedText t = trim_selector(text.get());
  EXPECT_EQ(std::string(t.text, t.length), "ab c");
  const auto blanks = exact_c_string(" \t ");
  EXPECT_EQ(trim_selector(blanks.get()).length, 0U);
  // Longer than any field, and than a byte can count: measured exactly, so
  // that it cannot pass for a stored length.
  const auto long_text = exact_c_string(" " + std::string(1000, 'z') + "\t");
  EXPECT_EQ(trim_selector(long_text.get()).length, 1000U);
}

}  // namespace
}  // namespace unitrate
