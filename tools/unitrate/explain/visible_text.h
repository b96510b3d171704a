#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// `bytes` in double quotes with every character that cannot be seen made
// visible, so that two texts that look alike show how they differ: tab,
// line feed and carriage return as \t, \n, \r; other control bytes, DEL
// and bytes that are not part of well-formed UTF-8 as \xNN; characters
// that print as blank or nothing (no-break space, zero-width and other
// special spaces, the byte order mark, the soft hyphen) as \u{NNNN};
// '"' and '\' as \" and \\. Spaces stay spaces: the quotes show where
// the text begins and ends.
std::string visible_text(std::string_view bytes);

}  // namespace unitrate::tool
