#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "store/rate_store.h"
#include "tool_error.h"

namespace unitrate::tool {

// A rate file loaded once into a store of the tool's own, by the
// library's loader: what a host's load_unit_rate_data would hold and
// return for the same file, without changing directory or naming the file
// UCE.DAT. Lookups (lookup_rate) and explanations then read this store.
struct StoreLoad {
  std::unique_ptr<RateStore> store;  // never null
  int result = 0;                    // load_rate_file's result
  std::string name;                  // the file as messages name it: its path, or <stdin>
  // Why the file could not be opened (the result is then 0, as for a
  // host), or why reading it stopped part way (the load ended there); ok
  // when neither happened.
  Status open_error;
  Status read_error;
  std::uint64_t bytes_read = 0;           // what the loader was given
  std::array<unsigned char, 8> header{};  // the first bytes, when bytes_read reaches 8
};

// Loads the rate file at `path` ("-": standard input) as
// load_unit_rate_data(tag, metric, mode, 0) loads UCE.DAT, into a new
// store. Never fails: what went wrong is in the result.
StoreLoad load_store(const std::string& path, const std::string& tag, int metric, int mode);

// The load as a call: load_unit_rate_data("TAG", 1, 0, 0) = RESULT.
std::string load_call_text(const std::string& tag, int metric, int mode, int result);

// What the load's result means for this file, in words: for a failed load
// the file's own tag or unit system, the reason it could not be opened,
// or whether it was empty, too short for its header, or held no record.
std::string load_outcome_text(const StoreLoad& load, int metric);

}  // namespace unitrate::tool
