/*
 * Turns a count, a seed and a key pattern into rate file records, the same input giving the same
 * list. In the general case make_rate_records() asks KeyMaker for one unused key at a time and
 * builds a small group of records that share it, with texts from words() and padded(). The two
 * crowded patterns go through add_crowded_key() instead, which numbers its records and draws
 * nothing at random. One generator passes by reference through all the drawing code, so the order
 * of the draws is part of the output.
 */
#include "support/synthetic_rates.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "ratefile/rate_file_format.h"
#include "store/rate_key.h"
#include "support/random.h"

namespace unitrate::bench {

namespace {

constexpr std::array<std::int32_t, 20> CATEGORIES = {0,  1,  2,  3,  5,  7,  10, 12, 15,  20,
                                                     25, 30, 40, 50, 60, 75, 90, 99, 120, 150};
constexpr std::int32_t CODE_RANGE = 100'000'000;

// Eight distinct first selectors: the records of one key differ in it.
constexpr std::array<std::string_view, 8> SELECTOR1 = {"STD", "ALT", "C30", "C40",
                                                       "S35", "A",   "B2",  "ABCD"};
constexpr std::array<std::string_view, 12> WORDS = {"Ground",   "bearing",   "slab",    "Site",
                                                    "labour",   "Suspended", "beam",    "Universal",
                                                    "Formwork", "to",        "soffits", "Rebar"};
constexpr std::array<std::string_view, 9> SELECTOR3 = {"M3", "M2", "HR", "T",    "NR",
                                                       "KG", "LM", "",   "SQFT5"};
constexpr std::array<std::string_view, 8> SELECTOR4 = {
    "", "150MM", "NIGHT", "DAY", "TYPE-A", "GRADE 2", "12345678", "123456789"};
constexpr std::array<std::string_view, 6> RESULT_CODES = {"L01", "C3045", "S355",
                                                          "X",   "AB123", "ZZ9999"};

// Words joined by spaces, cut to at most `limit` bytes; now and then a
// text that fills the whole field.
std::string words(Random& random, std::size_t limit) {
  std::string text;
  const std::uint32_t count = 1 + random.below(5);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!text.empty()) text += ' ';
    text += WORDS[random.below(WORDS.size())];
  }
  if (random.percent(5)) {
    while (text.size() < limit) text += 'X';
  }
  // The cut can fall just after a word and leave a blank at the end: "Ground bearing" cut to 7
  // bytes is "Ground ", which the next step shortens to "Ground".
  if (text.size() > limit) text.resize(limit);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Lays `text` into a field of `width` bytes in one of the ways files do:
// NUL padding (the writer's), blank padding, a leading blank, a trailing
// tab. The reader sees the same text after trimming.
std::string padded(Random& random, std::string text, std::size_t width) {
  // Drawn before the size is looked at, so a call uses up one random number whatever the text. Of
  // ten styles, six leave the text bare, two fill up with blanks, one puts a blank in front and
  // one adds a tab. A text that already fills the field stays bare, since the other styles need a
  // free byte.
  const std::uint32_t style = random.below(10);
  if (style < 6 || text.size() >= width) return text;
  if (style < 8) return text + std::string(width - text.size(), ' ');
  if (style < 9) return " " + text;
  return text + "\t";
}

// Hands out keys by pattern and remembers them in `used`, so no key comes back twice from one
// KeyMaker. The generator is the caller's own, so keys and texts draw from a single stream.
struct KeyMaker {
  KeyPattern pattern;
  Random& random;
  std::unordered_set<RateKey> used;
  std::int32_t run_code = 0;
  std::uint32_t run_left = 0;
  std::int32_t next_sequential = 0;
  std::int32_t next_round = 0;

  // The category, subcategory and code of a key not used before.
  void make(std::int32_t& category, std::int32_t& subcategory, std::int32_t& code) {
    for (;;) {
      switch (pattern) {
        case KeyPattern::mixed:
          if (run_left == 0 && random.percent(20)) {
            // Runs are 5 to 50 codes long, as below(46) gives 0 to 45.
            run_left = 5 + random.below(46);
            // Starting at least 64 below the end leaves room for the longest run: the highest
            // start is 99,999,935, and 50 codes from there end at 99,999,984.
            run_code = static_cast<std::int32_t>(random.below(CODE_RANGE - 64));
            category = CATEGORIES[random.below(CATEGORIES.size())];
            subcategory = static_cast<std::int32_t>(random.below(10));
          }
          if (run_left > 0) {
            --run_left;
            code = run_code++;
          } else {
            category = CATEGORIES[random.below(CATEGORIES.size())];
            subcategory = static_cast<std::int32_t>(random.below(10));
            code = static_cast<std::int32_t>(random.below(CODE_RANGE));
          }
          break;
        case KeyPattern::one_category:
          category = 7;
          subcategory = 0;
          code = static_cast<std::int32_t>(random.below(CODE_RANGE));
          break;
        case KeyPattern::round_keys:
          // Keys 0, 1e8, 2e8, ... in turn: the low 8 bits of every key are 0.
          category = next_round / 10;
          // The counter's last digit becomes the subcategory and the rest the category: 23 gives
          // category 2, subcategory 3.
          subcategory = next_round % 10;
          code = 0;
          ++next_round;
          break;
        case KeyPattern::sequential:
        case KeyPattern::big_key:  // made apart, not key by key
        case KeyPattern::thousand_keys:
          category = 0;
          subcategory = 0;
          code = next_sequential++;
          break;
      }
      if (used.insert(make_rate_key(category, subcategory, code)).second) return;
      // The key was taken. Dropping the run makes the next pass draw afresh instead of walking on
      // through codes that may be used too.
      run_left = 0;
    }
  }
};

}  // namespace

// An unknown name returns false and leaves `pattern` as it was.
bool parse_key_pattern(const std::string& name, KeyPattern& pattern) {
  if (name == "mixed")
    pattern = KeyPattern::mixed;
  else if (name == "one_category")
    pattern = KeyPattern::one_category;
  else if (name == "round_keys")
    pattern = KeyPattern::round_keys;
  else if (name == "sequential")
    pattern = KeyPattern::sequential;
  else if (name == "big_key")
    pattern = KeyPattern::big_key;
  else if (name == "thousand_keys")
    pattern = KeyPattern::thousand_keys;
  else
    return false;
  return true;
}

namespace {

// `count` records under the key of `code` (category 7, subcategory 3), in
// `records`, each with selectors of its own: one item with many selector
// combinations.
void add_crowded_key(std::vector<RateFileRecord>& records, std::int32_t code, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    RateFileRecord r;
    r.category = 7;
    r.subcategory = 3;
    r.code = code;
    r.label1 = "Crowded item";
    // The first two selectors are the remainder and the quotient of i by 8, so together they are
    // unique within the key. Record 19 gets "C40", "variant 2" and, from 19 / 7 = 2, the third
    // selector "HR".
    r.selector1 = std::string(SELECTOR1[i % SELECTOR1.size()]);
    r.selector2 = "variant " + std::to_string(i / SELECTOR1.size());
    r.selector3 = std::string(SELECTOR3[(i / 7) % SELECTOR3.size()]);
    r.result_text = "crowded " + std::to_string(i);
    r.result_code = "C1";
    // A float holds i + 0.25 exactly for the at most 300,000 records made here, so value1 tells
    // the records of a key apart.
    r.value1 = static_cast<float>(i) + 0.25F;
    records.push_back(std::move(r));
  }
}

}  // namespace

std::vector<RateFileRecord> make_rate_records(std::size_t count, std::uint64_t seed,
                                              KeyPattern pattern) {
  namespace f = record_field;
  if (pattern == KeyPattern::big_key || pattern == KeyPattern::thousand_keys) {
    std::vector<RateFileRecord> records;
    records.reserve(count);
    if (pattern == KeyPattern::thousand_keys) {
      // Codes run 17, 1017, 2017 and so on. The last key takes what is left: a count of 2,500
      // gives keys of 1,000, 1,000 and 500 records.
      for (std::int32_t key = 0; records.size() < count; ++key) {
        add_crowded_key(records, 1000 * key + 17,
                        std::min<std::size_t>(1000, count - records.size()));
      }
      return records;
    }
    constexpr std::size_t BIG = 300'000;
    // With a count of 300,000 or less, the whole file is this one key.
    add_crowded_key(records, 4242, std::min(BIG, count));
    if (count > BIG) {
      // The rest is the same list that a mixed file of count - BIG records has for this seed.
      std::vector<RateFileRecord> rest = make_rate_records(count - BIG, seed, KeyPattern::mixed);
      for (RateFileRecord& r : rest) records.push_back(std::move(r));
    }
    return records;
  }
  // Adding, removing or moving a draw below changes the records that follow for every seed, and
  // with them any figures compared across such files.
  Random random(seed);
  KeyMaker keys{pattern, random, {}};
  std::vector<RateFileRecord> records;
  records.reserve(count);
  while (records.size() < count) {
    RateFileRecord base;
    keys.make(base.category, base.subcategory, base.code);
    // One byte less than the field, so padded() has room for whichever style it draws.
    base.label1 = padded(random, words(random, f::label1.width - 1), f::label1.width);
    base.label2 = padded(random, words(random, f::label2.width), f::label2.width);
    base.selector2 = words(random, f::selector2.width);
    base.selector3 = std::string(SELECTOR3[random.below(SELECTOR3.size())]);
    base.selector4 = std::string(SELECTOR4[random.below(SELECTOR4.size())]);

    // 1 to 4 records (40%, 30%, 20%, 10%), each with its own selector1.
    const std::uint32_t roll = random.below(10);
    const std::uint32_t per_key = roll < 4 ? 1 : roll < 7 ? 2 : roll < 9 ? 3 : 4;
    // The group takes neighbouring entries from a random start, wrapping round: start 6 with three
    // records gives "B2", "ABCD" and "STD". At most four out of eight are used, so none repeats
    // within a key.
    const std::uint32_t first_variant = random.below(SELECTOR1.size());
    // The second condition cuts the last group short, so the list ends at exactly `count` records.
    for (std::uint32_t i = 0; i < per_key && records.size() < count; ++i) {
      RateFileRecord record = base;
      record.selector1 =
          padded(random, std::string(SELECTOR1[(first_variant + i) % SELECTOR1.size()]),
                 f::selector1.width);
      // Padding is drawn anew for each record, so records of one key can hold the same selector
      // text laid out in different ways.
      record.selector2 = padded(random, base.selector2, f::selector2.width);
      record.selector3 = padded(random, base.selector3, f::selector3.width);
      record.selector4 = padded(random, base.selector4, f::selector4.width);
      if (random.percent(2)) {
        record.result_text = "DELETE";
        record.value1 = ABSENT_VALUE;
        record.value2 = ABSENT_VALUE;
      } else {
        // Text and code are left out independently, in 10% and 20% of these records, so about 2%
        // have neither set.
        if (!random.percent(10)) {
          record.result_text =
              padded(random, words(random, f::result_text.width), f::result_text.width);
        }
        if (!random.percent(20)) {
          record.result_code = std::string(RESULT_CODES[random.below(RESULT_CODES.size())]);
        }
        // A value1 that is present lies between 0.25 and about 5,000.24, so it is never zero; the
        // 0.5 does the same for value2.
        record.value1 = random.percent(5)
                            ? ABSENT_VALUE
                            : static_cast<float>(random.below(500'000)) / 100.0F + 0.25F;
        record.value2 = random.percent(30)
                            ? ABSENT_VALUE
                            : static_cast<float>(random.below(500'000)) / 100.0F + 0.5F;
      }
      records.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace unitrate::bench
