#pragma once

#include <optional>
#include <string>

#include "formats/table_format.h"

namespace unitrate::tool {

struct BuildOptions {
  std::string input;
  std::string output;
  // The header; from the table's own header line when not given (units:
  // MET when neither gives one). Given and different from the table's:
  // an error.
  std::optional<std::string> tag;
  std::optional<std::string> units;
  std::optional<TableFormat> format;  // from the input's name when not given
  char delimiter = ',';               // between a CSV table's fields
  long max_errors = 20;               // the input is given up after this many errors
  bool quiet = false;
};

// `unitrate build`: reads a rate table ("-": standard input, CSV unless
// `format` says otherwise) and writes the rate file, all or nothing.
// Reads the table in one pass, writing records as they come; reports
// every problem of the input (up to max_errors) and then returns 2, the
// target left as it was. A table without records builds a file of the
// header alone, with a warning; an input with nothing in it is an error.
int run_build(const BuildOptions& options);

}  // namespace unitrate::tool
