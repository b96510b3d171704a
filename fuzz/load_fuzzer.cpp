// Fuzzes the loader: arbitrary file contents, fed from memory, and call
// arguments; one or two loads into a fresh store, each compared in full
// with the reference model; then lookups made from what was loaded.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_inputs.h"
#include "library_checks.h"
#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_input.h"
#include "reference_model.h"

namespace unitrate::fuzz {
namespace {

int metric_of(const LoadCall& call, bool file_is_metric) {
  switch (call.metric) {
    case LoadCall::Metric::zero:
      return 0;
    case LoadCall::Metric::one:
      return 1;
    case LoadCall::Metric::agreeing:
      return file_is_metric ? 1 : 0;
    case LoadCall::Metric::raw:
      break;
  }
  return call.raw_metric;
}

int mode_of(const LoadCall& call) {
  switch (call.mode) {
    case LoadCall::Mode::zero:
      return 0;
    case LoadCall::Mode::one:
      return 1;
    case LoadCall::Mode::two:
      return 2;
    case LoadCall::Mode::raw:
      break;
  }
  return call.raw_mode;
}

int scan_of(const LoadCall& call) {
  switch (call.scan) {
    case LoadCall::Scan::on:
      return 1;
    case LoadCall::Scan::raw:
      return call.raw_scan;
    case LoadCall::Scan::off:
    case LoadCall::Scan::off_too:
      break;
  }
  return 0;
}

// The expected tag as a NUL-terminated text in an allocation of exactly
// its size, so that reading past its NUL is caught.
std::unique_ptr<char[]> expected_tag_of(const LoadCall& call, const std::string& file) {
  std::string tag = call.tag.substr(0, std::strlen(call.tag.c_str()));
  if (call.wrap_header_tag) {
    const std::string header_tag = model_field_text(std::string_view(file).substr(0, 4));
    tag = tag + header_tag + tag;
  }
  std::unique_ptr<char[]> text(new char[tag.size() + 1]);
  std::memcpy(text.get(), tag.c_str(), tag.size() + 1);
  return text;
}

// Loads the case's file straight from its bytes in memory. A missing file
// is a path that cannot be opened: the empty path names no file.
int load_case_file(RateStore& store, const LoadCase& c, const char* tag, int metric, int mode,
                   int scan_only) {
  if (!c.file_exists) return load_rate_file(store, "", tag, metric, mode, scan_only);
  RateFileInput input(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(c.file.data()), c.file.size()));
  return load_rate_file(store, input, tag, metric, mode, scan_only);
}

// Lookups for what the model says was filed: each record by its own key
// and selectors (with blanks around them, which are trimmed), the same
// with one selector changed, and each category with zero code and
// subcategory (a scan-only load gathers categories without records).
void check_lookups(const RateStore& store, const ModelStore& model) {
  const std::size_t n = model.records.size();
  const std::size_t step = n > 48 ? n / 48 : 1;
  for (std::size_t i = 0; i < n; i += step) {
    const ModelRecord& r = model.records[i];
    std::string selectors[4] = {" " + r.selector1, r.selector2 + "\t", r.selector3,
                                "\t " + r.selector4 + " "};
    check_lookup(store, model, r.category, r.code, r.subcategory, selectors);
    selectors[i % 4] += "x";
    check_lookup(store, model, r.category, r.code, r.subcategory, selectors);
  }
  int checked = 0;
  for (const std::int32_t category : model.categories) {
    if (++checked > 8) break;
    const std::string blank[4];
    check_lookup(store, model, category, 0, 0, blank);
  }
}

}  // namespace
}  // namespace unitrate::fuzz

using namespace unitrate;
using namespace unitrate::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const LoadCase c = decode_load_case(data, size);
  const bool file_is_metric =
      c.file.size() >= 8 && model_field_text(std::string_view(c.file).substr(4, 4)) == "MET";

  RateStore store;
  ModelStore model;
  for (const LoadCall& call : c.calls) {
    const auto tag = expected_tag_of(call, c.file);
    const int metric = metric_of(call, file_is_metric);
    const int mode = mode_of(call);
    const int scan_only = scan_of(call);
    const int got = load_case_file(store, c, tag.get(), metric, mode, scan_only);
    const int want =
        model_load(model, ModelFile{c.file_exists, c.file}, tag.get(), metric, mode, scan_only);
    FUZZ_CHECK(got >= -4 && got <= 1, "load result %d", got);
    FUZZ_CHECK(got == want, "load result %d, model %d", got, want);
    check_store_matches(store, model);
  }
  check_lookups(store, model);
  return 0;
}
