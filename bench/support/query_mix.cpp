/*
 * Turns the records of a rate file into a repeatable list of lookups and hashes the answers.
 * read_rate_records decodes the file, QueryMix draws records from it with a seeded generator and
 * alters some of them into misses, and fold_result chains one answer after another into a running
 * hash. Two stores given the same queries in the same order can then be compared by one number.
 */
#include "support/query_mix.h"

#include <array>
#include <cstring>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_input.h"
#include "ratefile/record_decoder.h"
#include "store/rate_key.h"
#include "support/random.h"

namespace unitrate::bench {

std::vector<RateRecord> read_rate_records(const std::string& path) {
  RateFileInput input(path.c_str());
  if (!input.is_open() || input.available(HEADER_SIZE) < HEADER_SIZE) {
    throw std::runtime_error("cannot read " + path);
  }
  // The header is skipped without a look at its tag or unit.
  input.consume(HEADER_SIZE);
  std::vector<RateRecord> records;
  records.reserve(static_cast<std::size_t>(input.size_hint() / RECORD_SIZE));
  // A tail shorter than a whole record ends the loop and is left out.
  while (input.available(RECORD_SIZE) == RECORD_SIZE) {
    decode_record(input.data(), records.emplace_back());
    input.consume(RECORD_SIZE);
  }
  return records;
}

QueryMix::QueryMix(const std::vector<RateRecord>& records, std::size_t count, std::uint64_t seed) {
  if (records.empty()) throw std::runtime_error("no records to query");
  Random random(seed);
  std::set<std::int32_t> categories;
  std::unordered_set<RateKey> keys;
  for (const RateRecord& r : records) {
    categories.insert(r.category);
    keys.insert(make_rate_key(r.category, r.subcategory, r.code));
  }
  // The synthetic "mixed" categories have no 4, but "round_keys" files can, so the search moves on
  // to the first free number.
  std::int32_t unknown_category = 4;
  while (categories.contains(unknown_category)) ++unknown_category;

  // Texts first, pointers after, as the text store no longer moves.
  struct Pending {
    Query query;
    std::array<std::size_t, 4> offsets;
  };
  std::vector<Pending> pending;
  pending.reserve(count);
  auto add_text = [this](std::string_view text) {
    const std::size_t offset = texts_.size();
    texts_.append(text);
    texts_.push_back('\0');
    return offset;
  };
  for (std::size_t i = 0; i < count; ++i) {
    // A hit means that the record exists, not that the result is positive: a deleted record still
    // answers -1.
    const RateRecord& r = records[random.below(static_cast<std::uint32_t>(records.size()))];
    Pending p{{r.category, r.code, r.subcategory, {}}, {}};
    std::array<std::string, 4> selectors = {
        std::string(r.selector1.view()), std::string(r.selector2.view()),
        std::string(r.selector3.view()), std::string(r.selector4.view())};
    const std::uint32_t kind = random.below(20);
    if (kind < 16) {
      // A hit; a quarter of them with blanks around the selectors.
      if (random.percent(25)) {
        for (std::string& s : selectors) s = " " + s + (random.percent(50) ? "\t" : "  ");
      }
    } else if (kind == 16) {
      p.query.category = unknown_category;
    } else if (kind == 17) {
      // Synthetic subcategories run from 0 to 9, so 10 to 12 are unknown.
      p.query.subcategory = 10 + static_cast<std::int32_t>(random.below(3));
    } else if (kind == 18) {
      // Category and subcategory stay known, so the miss shows up in the key search and not in the
      // earlier checks.
      do {
        p.query.code = static_cast<std::int32_t>(random.below(100'000'000));
      } while (keys.contains(make_rate_key(p.query.category, p.query.subcategory, p.query.code)));
    } else {
      // The key is known, one selector is not: it has one letter more.
      std::string& s = selectors[random.below(4)];
      s = s.empty() ? "Z" : s + "z";
    }
    for (std::size_t k = 0; k < 4; ++k) p.offsets[k] = add_text(selectors[k]);
    pending.push_back(p);
  }
  queries_.reserve(pending.size());
  for (Pending& p : pending) {
    // These pointers lead into texts_, so queries are valid only as long as this QueryMix lives.
    // Copying is deleted for the same reason.
    for (std::size_t k = 0; k < 4; ++k) p.query.selector[k] = texts_.data() + p.offsets[k];
    queries_.push_back(p.query);
  }
}

std::uint64_t fold_result(std::uint64_t hash, int result, const char* text, const char* code,
                          float value1, float value2) noexcept {
  auto mix = [&hash](const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ULL;
  };
  mix(&result, sizeof result);
  // Outputs that the result does not select may hold leftovers from an earlier lookup, and hashing
  // them would make equal answers differ. The sizes 29 and 6 take in the blank padding and the
  // closing NUL, so stores must pad alike.
  if (result > 0) {
    if ((result & HAS_RESULT_TEXT) != 0) mix(text, 29);
    if ((result & HAS_RESULT_CODE) != 0) mix(code, 6);
    if ((result & HAS_VALUE1) != 0) mix(&value1, sizeof value1);
    if ((result & HAS_VALUE2) != 0) mix(&value2, sizeof value2);
  }
  return hash;
}

}  // namespace unitrate::bench
