// Fuzzes the lookup: arbitrary keys and selector texts against a store
// loaded from a rate file that the library's writer made, each compared
// with the reference model byte for byte.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_inputs.h"
#include "library_checks.h"
#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_input.h"
#include "reference_model.h"
#include "sample_rate_files.h"

namespace unitrate::fuzz {
namespace {

struct LoadedStore {
  RateStore store;
  ModelStore model;
};

LoadedStore* loaded = nullptr;

// Every record the writer encoded, looked up by its own key and
// selectors, comes back as the writer's fields say, unless an earlier
// record of the same key and selectors takes precedence.
void check_written_records_are_found(const LoadedStore& s) {
  const std::vector<RateFileRecord> records = sample_records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RateFileRecord& w = records[i];
    const std::string selectors[4] = {w.selector1, w.selector2, w.selector3, w.selector4};
    check_lookup(s.store, s.model, w.category, w.code, w.subcategory, selectors);
    ModelOutputs out;
    const int status =
        model_lookup(s.model, w.category, w.code, w.subcategory, w.selector1.c_str(),
                     w.selector2.c_str(), w.selector3.c_str(), w.selector4.c_str(), out);
    const ModelRecord& self = s.model.records[i];
    bool shadowed = false;
    for (std::size_t j = 0; j < i; ++j) {
      const ModelRecord& e = s.model.records[j];
      shadowed = shadowed || (model_key(e) == model_key(self) && e.selector1 == self.selector1 &&
                              e.selector2 == self.selector2 && e.selector3 == self.selector3 &&
                              e.selector4 == self.selector4);
    }
    if (shadowed) continue;
    FUZZ_CHECK(status == self.status, "written record %zu not found", i);
    if (out.text_written) {
      const std::string text = model_field_text(w.result_text);
      const std::size_t n = text.size() < 28 ? text.size() : 28;
      FUZZ_CHECK(out.text.compare(0, n, text, 0, n) == 0, "written record %zu: result text", i);
    }
    std::uint32_t bits;
    std::memcpy(&bits, &w.value1, sizeof bits);
    FUZZ_CHECK(!out.value1_written || out.value1_bits == bits, "written record %zu: value1", i);
  }
}

}  // namespace
}  // namespace unitrate::fuzz

using namespace unitrate;
using namespace unitrate::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const SampleFile file = sample_files().front();
  loaded = new LoadedStore;
  const int metric = file.metric ? 1 : 0;
  RateFileInput input(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(file.bytes.data()), file.bytes.size()));
  const int got = load_rate_file(loaded->store, input, file.expected_tag.c_str(), metric, 0, 0);
  const int want = model_load(loaded->model, ModelFile{true, file.bytes}, file.expected_tag.c_str(),
                              metric, 0, 0);
  FUZZ_CHECK(got == 1 && want == 1, "sample file loads with %d, model %d", got, want);
  check_store_matches(loaded->store, loaded->model);
  check_written_records_are_found(*loaded);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const LookupQuery q = decode_lookup_query(data, size);
  check_lookup(loaded->store, loaded->model, q.category, q.code, q.subcategory, q.selectors);
  return 0;
}
