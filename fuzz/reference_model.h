#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace unitrate::fuzz {

// A deliberately plain second reading of the rate file and of the lookup,
// written straight from the documented behaviour with none of the
// library's data structures: byte offsets, std::string texts, one vector
// of records in filing order and a linear scan. The fuzzers compare the
// library against it on every input.
struct ModelRecord {
  std::int32_t category = 0;
  std::int32_t code = 0;
  std::int32_t subcategory = 0;
  std::string label1, label2, selector1, selector2, selector3, selector4;
  std::string result_text, result_code;
  std::uint32_t value1_bits = 0;
  std::uint32_t value2_bits = 0;
  std::int32_t status = 0;
};

struct ModelStore {
  std::vector<ModelRecord> records;  // every record filed, in filing order
  std::set<std::int32_t> categories;
  std::set<std::int32_t> subcategories;
  std::string dataset_tag;
  std::string unit_system;
  std::int32_t load_mode = 0;
};

// The file's bytes, or nothing when there is no file to open.
struct ModelFile {
  bool exists = true;
  std::string_view bytes;
};

int model_load(ModelStore& store, ModelFile file, const char* expected_tag, int metric, int mode,
               int scan_only);

// What a lookup writes: each output with its bytes, or not written.
struct ModelOutputs {
  bool text_written = false, code_written = false;
  bool value1_written = false, value2_written = false;
  std::string text;  // 29 bytes when written, NUL included
  std::string code;  // 6 bytes when written, NUL included
  std::uint32_t value1_bits = 0, value2_bits = 0;
};

int model_lookup(const ModelStore& store, int category, int code, int subcategory,
                 const char* selector1, const char* selector2, const char* selector3,
                 const char* selector4, ModelOutputs& out);

// The key a record is filed under.
std::int64_t model_key(const ModelRecord& record);

// Text helpers the fuzzers share.
std::string model_trim(std::string_view text);
std::string model_field_text(std::string_view field);

}  // namespace unitrate::fuzz
