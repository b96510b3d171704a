#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// Appends `text` as one CSV field: in double quotes, with quotes doubled,
// when it holds a comma, a quote, a carriage return or a line feed; as it
// is otherwise. Bytes are written unchanged, whatever their encoding.
void append_csv_field(std::string& out, std::string_view text);

}  // namespace unitrate::tool
