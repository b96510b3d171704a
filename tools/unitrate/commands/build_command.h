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
  long max_errors = 20;               // the input is given up after this many errors
  bool quiet = false;
};

// `unitrate build`: reads a rate table ("-": standard input, CSV unless
// `format` says otherwise) and writes the rate file, all or nothing.
// Reads the table in one pass, writing records as they come; reports
// every problem of the input (up to max_errors) and then returns 2, the
// target left as it was.
int run_build(const BuildOptions& options);

}  // namespace unitrate::tool
