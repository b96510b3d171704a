/*
 * Compares the library's store and its lookups with the reference model and aborts at the first
 * difference. After a load, both record lists are walked by filing position, so a wrong order
 * fails just as a wrong field does. For a lookup, both sides get the same key and selector
 * pointers, and the output buffers are filled with known bytes beforehand, so that untouched
 * outputs can be told from written ones.
 */
#include "library_checks.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "lookup/lookup_rate.h"

namespace unitrate::fuzz {

namespace {

// Values are compared as bits because a NaN never equals itself and -0.0 equals 0.0, so a float
// comparison would both raise false differences and miss real ones.
std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

template <std::size_t W>
bool same_text(const FixedText<W>& text, const std::string& expected) {
  return text.view() == std::string_view(expected);
}

// A NUL-terminated copy of a text in an allocation of exactly its size.
std::unique_ptr<char[]> exact_c_string(const std::string& text) {
  // A selector with a NUL inside is cut there: the four bytes A, B, NUL, C become a 3-byte
  // allocation. Reading on past the NUL then leaves the allocation instead of finding the leftover
  // C.
  const std::size_t length = std::strlen(text.c_str());
  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), text.c_str(), length + 1);
  return copy;
}

constexpr std::size_t GUARD = 16;
// The fills differ from the blanks and the NUL that pad a written field, so padding written to the
// wrong place shows up.
constexpr char TEXT_FILL = '\x5A';
constexpr char CODE_FILL = '\x6B';
constexpr std::uint32_t VALUE_FILL = 0x7FA00001;  // a signalling NaN

bool all(const char* p, std::size_t n, char fill) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != fill) return false;
  }
  return true;
}

}  // namespace

void check_store_matches(const RateStore& store, const ModelStore& model) {
  // The counts must agree first, since the loop below indexes the store with positions taken from
  // the model.
  FUZZ_CHECK(store.rates.size == model.records.size(), "library %u records, model %zu",
             store.rates.size, model.records.size());
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    const RateRecord& r = filed_at(store.rates, static_cast<std::uint32_t>(i)).record;
    const ModelRecord& m = model.records[i];
    FUZZ_CHECK(r.category == m.category && r.code == m.code && r.subcategory == m.subcategory,
               "record %zu: key fields differ", i);
    FUZZ_CHECK(same_text(r.label1, m.label1) && same_text(r.label2, m.label2) &&
                   same_text(r.selector1, m.selector1) && same_text(r.selector2, m.selector2) &&
                   same_text(r.selector3, m.selector3) && same_text(r.selector4, m.selector4) &&
                   same_text(r.result_text, m.result_text) &&
                   same_text(r.result_code, m.result_code),
               "record %zu: a text differs", i);
    FUZZ_CHECK(bits_of(r.value1) == m.value1_bits && bits_of(r.value2) == m.value2_bits,
               "record %zu: a value's bits differ", i);
    FUZZ_CHECK(r.status == m.status, "record %zu: status %d, model %d", i, r.status, m.status);
    // A status is -1 or a sum of 8, 4, 2 and 1, so at most 15. Coming after the equality check,
    // this bounds the model's status as well.
    FUZZ_CHECK(r.status >= -1 && r.status <= 15, "record %zu: status %d", i, r.status);
  }
  FUZZ_CHECK(store.categories == model.categories, "categories differ");
  FUZZ_CHECK(store.subcategories == model.subcategories, "subcategories differ");
  FUZZ_CHECK(same_text(store.dataset_tag, model.dataset_tag), "dataset_tag differs");
  FUZZ_CHECK(same_text(store.unit_system, model.unit_system), "unit_system differs");
  FUZZ_CHECK(store.load_mode == model.load_mode, "load_mode %d, model %d", store.load_mode,
             model.load_mode);
}

void check_lookup(const RateStore& store, const ModelStore& model, int category, int code,
                  int subcategory, const std::string (&selectors)[4]) {
  const auto s1 = exact_c_string(selectors[0]);
  const auto s2 = exact_c_string(selectors[1]);
  const auto s3 = exact_c_string(selectors[2]);
  const auto s4 = exact_c_string(selectors[3]);
  // The field is 28 characters and a NUL, and the code below is 5 and a NUL; the guard bytes
  // follow directly.
  char text[29 + GUARD];
  char code_out[6 + GUARD];
  std::memset(text, TEXT_FILL, sizeof text);
  std::memset(code_out, CODE_FILL, sizeof code_out);
  float value1, value2;
  // The bits are copied rather than assigned as a float, because some processors turn a signalling
  // NaN into a quiet one when they load it, which would change the pattern.
  std::memcpy(&value1, &VALUE_FILL, sizeof value1);
  std::memcpy(&value2, &VALUE_FILL, sizeof value2);

  const int got = lookup_rate(store, category, code, subcategory, s1.get(), s2.get(), s3.get(),
                              s4.get(), text, code_out, &value1, &value2);
  ModelOutputs want;
  const int expected = model_lookup(model, category, code, subcategory, s1.get(), s2.get(),
                                    s3.get(), s4.get(), want);
  FUZZ_CHECK(got >= -1 && got <= 15, "lookup result %d", got);
  FUZZ_CHECK(got == expected, "lookup (%d, %d, %d): result %d, model %d", category, code,
             subcategory, got, expected);

  // A written text is compared over all 29 bytes, padding included: "See note 4" must be followed
  // by 18 blanks and a NUL. When nothing was selected, as for a deleted or unmatched record, the
  // whole field must still hold the fill.
  if (want.text_written) {
    FUZZ_CHECK(std::memcmp(text, want.text.data(), 29) == 0 && text[28] == '\0',
               "out_text differs from the model");
  } else {
    FUZZ_CHECK(all(text, 29, TEXT_FILL), "out_text written although not selected");
  }
  FUZZ_CHECK(all(text + 29, GUARD, TEXT_FILL), "bytes written past out_text");
  if (want.code_written) {
    FUZZ_CHECK(std::memcmp(code_out, want.code.data(), 6) == 0 && code_out[5] == '\0',
               "out_code differs from the model");
  } else {
    FUZZ_CHECK(all(code_out, 6, CODE_FILL), "out_code written although not selected");
  }
  FUZZ_CHECK(all(code_out + 6, GUARD, CODE_FILL), "bytes written past out_code");
  FUZZ_CHECK(bits_of(value1) == (want.value1_written ? want.value1_bits : VALUE_FILL),
             "out_value1 differs");
  FUZZ_CHECK(bits_of(value2) == (want.value2_written ? want.value2_bits : VALUE_FILL),
             "out_value2 differs");
}

}  // namespace unitrate::fuzz
