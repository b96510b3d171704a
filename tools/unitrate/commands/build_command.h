#pragma once

#include <optional>
#include <string>

#include "formats/table_format.h"

namespace unitrate::tool {

struct BuildOptions {
  std::string input;
  std::string output;
  std::string tag;
  std::string units = "MET";
  std::optional<TableFormat> format;  // from the input's name when not given
  bool quiet = false;
};

// `unitrate build`: reads a rate table ("-": standard input, CSV unless
// `format` says otherwise) and writes the rate file, all or nothing.
// Fails with the first problem of the input.
int run_build(const BuildOptions& options);

}  // namespace unitrate::tool
