/*
 * Restates the loader and the lookup in their simplest form, as a yardstick for the library. A
 * load checks the header, then decodes fixed-size records from the file's bytes and appends them
 * to the store, which is not cleared between loads. A lookup first consults the sets of loaded
 * categories and subcategories, then walks the records in filing order and takes the first whose
 * key and four selectors match.
 */
#include "reference_model.h"

#include <cstring>

namespace unitrate::fuzz {

namespace {

constexpr std::size_t HEADER_BYTES = 8;
// Three integers (12 bytes), eight texts (25 + 4 + 25 + 29 + 6 + 9 + 29 + 6 = 133) and two values
// (8).
constexpr std::size_t RECORD_BYTES = 153;
constexpr std::uint32_t ABSENT_BITS = 0xC479C000;  // -999.0

// Builds the number from its highest byte down, so the result does not depend on the host's byte
// order: D7 11 00 00 gives 0x11D7, or 4567. The cast keeps bytes above 0x7F from being
// sign-extended.
std::uint32_t u32_at(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return v;
}

std::int32_t i32_at(std::string_view bytes, std::size_t offset) {
  return static_cast<std::int32_t>(u32_at(bytes, offset));
}

std::string text_at(std::string_view bytes, std::size_t offset, std::size_t width) {
  return model_field_text(bytes.substr(offset, width));
}

// Of all single-precision values only -999.0 itself passes the absent test.
bool absent(std::uint32_t bits) { return bits == ABSENT_BITS; }

// Category 12, subcategory 3, code 4567 gives 12,300,004,567, which needs 64 bits. Different
// fields can share a key: 1/0 and 0/10 with code 0 both give 1,000,000,000.
std::int64_t key_of(std::int64_t category, std::int64_t subcategory, std::int64_t code) {
  return (category * 10 + subcategory) * 100000000 + code;
}

ModelRecord decode(std::string_view r) {
  ModelRecord m;
  m.category = i32_at(r, 0);
  m.label1 = text_at(r, 4, 25);
  m.subcategory = i32_at(r, 29);
  m.code = i32_at(r, 33);
  m.selector1 = text_at(r, 37, 4);
  m.label2 = text_at(r, 41, 25);
  m.selector2 = text_at(r, 66, 29);
  m.selector3 = text_at(r, 95, 6);
  m.selector4 = text_at(r, 101, 9);
  m.result_text = text_at(r, 110, 29);
  m.result_code = text_at(r, 139, 6);
  m.value1_bits = u32_at(r, 145);
  m.value2_bits = u32_at(r, 149);
  // DELETE with a real value1 is an ordinary text; value2 plays no part in the test.
  if (m.result_text == "DELETE" && absent(m.value1_bits)) {
    m.status = -1;
  } else {
    m.status = (m.result_text.empty() ? 0 : 8) + (m.result_code.empty() ? 0 : 4) +
               (absent(m.value1_bits) ? 0 : 2) + (absent(m.value2_bits) ? 0 : 1);
  }
  return m;
}

// Cuts or fills to the width, then adds the NUL: L01 at width 5 becomes L01, two blanks and a NUL,
// six bytes in all.
std::string padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  out.push_back('\0');
  return out;
}

}  // namespace

std::int64_t model_key(const ModelRecord& record) {
  return key_of(record.category, record.subcategory, record.code);
}

std::string model_trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// The cut at the NUL comes before the trim, so blanks just ahead of the NUL go too.
std::string model_field_text(std::string_view field) {
  const std::size_t nul = field.find('\0');
  return model_trim(nul == std::string_view::npos ? field : field.substr(0, nul));
}

// The store changes as each check passes: a wrong tag leaves it untouched, but a wrong metric has
// already replaced dataset_tag. The fuzzer compares stores after refused loads as well, so this
// order is part of the result.
int model_load(ModelStore& store, ModelFile file, const char* expected_tag, int metric, int mode,
               int scan_only) {
  // A missing file, an empty one, or one that ends inside the header.
  if (!file.exists || file.bytes.size() < HEADER_BYTES) return 0;
  const std::string tag = text_at(file.bytes, 0, 4);
  const std::string unit = text_at(file.bytes, 4, 4);
  if (tag != model_trim(expected_tag)) return -1;
  store.dataset_tag = tag;
  const bool is_metric = unit == "MET";
  if (!((metric == 1 && is_metric) || (metric == 0 && !is_metric))) return -2;
  store.unit_system = unit;
  store.load_mode = mode;

  long long count = 0;
  for (std::size_t at = HEADER_BYTES; at < file.bytes.size(); at += RECORD_BYTES) {
    const std::size_t left = file.bytes.size() - at;
    if (scan_only != 0) {
      // A scan needs just the category, so a 165-byte file (8 + 153 + 4) counts two entries here
      // but files one record in a full load.
      if (left < 4) break;  // a fragment without a whole category
      store.categories.insert(i32_at(file.bytes, at));
      store.subcategories.insert(0);
      ++count;
      continue;
    }
    if (left < RECORD_BYTES) break;  // a fragment: never filed
    ModelRecord m = decode(file.bytes.substr(at, RECORD_BYTES));
    store.categories.insert(m.category);
    store.subcategories.insert(m.subcategory);
    store.records.push_back(std::move(m));
    ++count;
  }
  int result = count > 0 ? 1 : 0;
  // These tests look at categories gathered over all loads into the store, and they override the
  // count's result. Records filed by this load stay even when it returns -3 or -4.
  if (mode == 1 && store.categories.count(0) == 0) result = -3;
  if (mode == 2 && store.categories == std::set<std::int32_t>{0}) result = -4;
  return result;
}

int model_lookup(const ModelStore& store, int category, int code, int subcategory,
                 const char* selector1, const char* selector2, const char* selector3,
                 const char* selector4, ModelOutputs& out) {
  out = ModelOutputs{};
  // The two sets are tested independently, so the pair need not occur in one record. They also
  // keep a shared key from matching under a category or subcategory that was never loaded.
  if (store.categories.count(category) == 0) return 0;
  if (store.subcategories.count(subcategory) == 0) return 0;
  const std::int64_t key = key_of(category, subcategory, code);
  const std::string s1 = model_trim(selector1), s2 = model_trim(selector2),
                    s3 = model_trim(selector3), s4 = model_trim(selector4);
  for (const ModelRecord& r : store.records) {
    if (key_of(r.category, r.subcategory, r.code) != key) continue;
    if (r.selector1 != s1 || r.selector2 != s2 || r.selector3 != s3 || r.selector4 != s4) continue;
    // The first match ends the search even when it is deleted or has no results, so it hides later
    // records with the same key and selectors.
    if (r.status <= 0) return r.status;
    if ((r.status & 8) != 0) {
      out.text_written = true;
      out.text = padded(r.result_text, 28);
    }
    if ((r.status & 4) != 0) {
      out.code_written = true;
      out.code = padded(r.result_code, 5);
    }
    if ((r.status & 2) != 0) {
      out.value1_written = true;
      out.value1_bits = r.value1_bits;
    }
    if ((r.status & 1) != 0) {
      out.value2_written = true;
      out.value2_bits = r.value2_bits;
    }
    return r.status;
  }
  return 0;
}

}  // namespace unitrate::fuzz
