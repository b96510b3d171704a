#pragma once

#include <string>

namespace unitrate::tool {

// One value of an input row, CSV or JSON Lines, with where it stands.
enum class CellSource {
  csv_field,    // raw CSV text
  json_string,  // a decoded JSON string
  json_number,  // the text of a JSON number
  json_null,
};

struct InputCell {
  CellSource source = CellSource::csv_field;
  std::string text;
  long line = 0;
  long column = 0;
};

}  // namespace unitrate::tool
