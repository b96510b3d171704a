/*
 * Reads a rate file into standard containers and answers lookups from them. plain_load checks the
 * 8-byte header, then decodes packed 153-byte records by offset and, unless it only scans, files
 * them with a status under a key of category, subcategory and code. plain_lookup builds the same
 * key and compares selectors in file order. Both trim texts alike, which the exact comparison
 * relies on.
 */
#include "support/plain_store.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace unitrate::bench {

namespace {

std::string trim(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  // Without this test an all-blank text would pass npos to substr, which throws. For " C30\t",
  // begin is 1 and end is 3, which gives "C30".
  if (begin == std::string::npos) return std::string();
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::string field_text(const char* record, std::size_t offset, std::size_t width) {
  const char* start = record + offset;
  const void* nul = std::memchr(start, '\0', width);
  const std::size_t length =
      nul == nullptr ? width : static_cast<std::size_t>(static_cast<const char*>(nul) - start);
  return trim(std::string(start, length));
}

std::int32_t field_int(const char* record, std::size_t offset) {
  std::uint32_t bits = 0;
  // Built from the highest byte down, so the file's little-endian order reads alike on every host:
  // 2C 01 00 00 gives 300.
  for (int i = 3; i >= 0; --i) {
    bits = (bits << 8) | static_cast<unsigned char>(record[offset + static_cast<std::size_t>(i)]);
  }
  return static_cast<std::int32_t>(bits);
}

float field_float(const char* record, std::size_t offset) {
  const std::int32_t bits = field_int(record, offset);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Floats near 999 lie about 0.00006 apart, wider than this tolerance, so only -999 itself passes.
// NaN counts as present.
bool absent(float value) {
  const float sum = value + 999.0F;
  return std::fabs(sum) <= 1.0e-5F;
}

}  // namespace

int plain_load(PlainStore& store, const char* path, const char* expected_tag, int metric, int mode,
               int scan_only) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  char header[8];
  if (!file.read(header, sizeof header)) return 0;
  const std::string tag = field_text(header, 0, 4);
  const std::string unit = field_text(header, 4, 4);
  if (tag != trim(expected_tag)) return -1;
  store.dataset_tag = tag;
  const bool is_metric = unit == "MET";
  if ((is_metric && metric != 1) || (!is_metric && metric != 0)) return -2;
  store.unit_system = unit;
  store.load_mode = mode;

  long long count = 0;
  char bytes[153];
  while (file.read(bytes, sizeof bytes)) {
    PlainRecord r;
    r.category = field_int(bytes, 0);
    if (scan_only != 0) {
      store.categories.insert(r.category);
      store.subcategories.insert(0);
      ++count;
      continue;
    }
    r.label1 = field_text(bytes, 4, 25);
    r.subcategory = field_int(bytes, 29);
    r.code = field_int(bytes, 33);
    r.selector1 = field_text(bytes, 37, 4);
    r.label2 = field_text(bytes, 41, 25);
    r.selector2 = field_text(bytes, 66, 29);
    r.selector3 = field_text(bytes, 95, 6);
    r.selector4 = field_text(bytes, 101, 9);
    r.result_text = field_text(bytes, 110, 29);
    r.result_code = field_text(bytes, 139, 6);
    r.value1 = field_float(bytes, 145);
    r.value2 = field_float(bytes, 149);
    if (r.result_text == "DELETE" && absent(r.value1)) {
      r.status = -1;
    } else {
      // One bit for each output present: a text and both values without a code give 8 + 0 + 2 + 1
      // = 11.
      r.status = (r.result_text.empty() ? 0 : 8) + (r.result_code.empty() ? 0 : 4) +
                 (absent(r.value1) ? 0 : 2) + (absent(r.value2) ? 0 : 1);
    }
    // Category 7, subcategory 3 and code 1234 give 7,300,001,234. That exceeds 32 bits, hence the
    // cast before the first multiplication.
    const std::int64_t key =
        (static_cast<std::int64_t>(r.category) * 10 + r.subcategory) * 100'000'000 + r.code;
    store.categories.insert(r.category);
    store.subcategories.insert(r.subcategory);
    store.rates[key].push_back(r);
    ++count;
  }
  int result = count > 0 ? 1 : 0;
  // These checks run after filing, so the records stay in the store even when the result is
  // negative. Mode 1 on an empty store gives -3, not 0.
  if (mode == 1 && !store.categories.contains(0)) result = -3;
  if (mode == 2 && store.categories.size() == 1 && store.categories.contains(0)) result = -4;
  return result;
}

int plain_lookup(const PlainStore& store, int category, int code, int subcategory,
                 const char* selector1, const char* selector2, const char* selector3,
                 const char* selector4, char* out_text, char* out_code, float* out_value1,
                 float* out_value2) {
  if (!store.categories.contains(category)) return 0;
  // The key alone would not catch this: category 7 with subcategory 10 makes the same key as
  // category 8 with subcategory 0.
  if (!store.subcategories.contains(subcategory)) return 0;
  const std::int64_t key =
      (static_cast<std::int64_t>(category) * 10 + subcategory) * 100'000'000 + code;
  const auto entry = store.rates.find(key);
  if (entry == store.rates.end()) return 0;
  const std::string s1 = trim(selector1);
  const std::string s2 = trim(selector2);
  const std::string s3 = trim(selector3);
  const std::string s4 = trim(selector4);
  for (const PlainRecord& r : entry->second) {
    if (r.selector1 != s1 || r.selector2 != s2 || r.selector3 != s3 || r.selector4 != s4) {
      continue;
    }
    // A status of 0 or -1 ends the search with the outputs untouched, even if a later record has
    // the same selectors.
    if (r.status <= 0) return r.status;
    if ((r.status & 8) != 0) std::snprintf(out_text, 29, "%-*s", 28, r.result_text.c_str());
    if ((r.status & 4) != 0) std::snprintf(out_code, 6, "%-*s", 5, r.result_code.c_str());
    if ((r.status & 2) != 0) *out_value1 = r.value1;
    if ((r.status & 1) != 0) *out_value2 = r.value2;
    return r.status;
  }
  return 0;
}

}  // namespace unitrate::bench
