#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace unitrate::bench {

// The store built the straightforward way, with nothing but the standard
// containers: a hash map from key to a vector of records that own their
// texts as std::string, and two std::set. The baseline that the library's
// own store is measured against.
struct PlainRecord {
  std::int32_t category = 0;
  std::int32_t code = 0;
  std::int32_t subcategory = 0;
  std::string label1;
  std::string label2;
  std::string selector1;
  std::string selector2;
  std::string selector3;
  std::string selector4;
  std::string result_text;
  std::string result_code;
  float value1 = 0.0F;
  float value2 = 0.0F;
  std::int32_t status = 0;
};

struct PlainStore {
  std::unordered_map<std::int64_t, std::vector<PlainRecord>> rates;
  std::set<std::int32_t> categories;
  std::set<std::int32_t> subcategories;
  std::string dataset_tag;
  std::string unit_system;
  std::int32_t load_mode = 0;
};

// The loader and the lookup, with the library's results.
int plain_load(PlainStore& store, const char* path, const char* expected_tag, int metric, int mode,
               int scan_only);
int plain_lookup(const PlainStore& store, int category, int code, int subcategory,
                 const char* selector1, const char* selector2, const char* selector3,
                 const char* selector4, char* out_text, char* out_code, float* out_value1,
                 float* out_value2);

}  // namespace unitrate::bench
