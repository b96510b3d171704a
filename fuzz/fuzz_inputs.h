#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace unitrate::fuzz {

// How a fuzz input of bytes becomes loader calls or a lookup. The seed
// corpus maker encodes, the fuzzers decode; missing bytes read as zero,
// so every input decodes to something.

// One call of the loader. `wrap_header_tag`: the expected tag is the
// file's own header tag with `tag` before and after it (blanks there must
// be trimmed away, anything else makes a mismatch); otherwise it is `tag`.
struct LoadCall {
  enum class Metric : std::uint8_t { zero, one, agreeing, raw };
  enum class Mode : std::uint8_t { zero, one, two, raw };
  enum class Scan : std::uint8_t { off, on, raw, off_too };
  Metric metric = Metric::agreeing;
  Mode mode = Mode::zero;
  Scan scan = Scan::off;
  bool wrap_header_tag = true;
  std::int32_t raw_metric = 0, raw_mode = 0, raw_scan = 0;
  std::string tag;  // at most 15 bytes; the call's text ends at its first NUL
};

struct LoadCase {
  bool file_exists = true;
  std::vector<LoadCall> calls;  // one or two loads into the same store
  std::string file;             // the bytes of UCE.DAT
};

LoadCase decode_load_case(const std::uint8_t* data, std::size_t size);
std::string encode_load_case(const LoadCase& c);

struct LookupQuery {
  std::int32_t category = 0, code = 0, subcategory = 0;
  std::string selectors[4];  // each at most 40 bytes; ends at its first NUL
};

LookupQuery decode_lookup_query(const std::uint8_t* data, std::size_t size);
std::string encode_lookup_query(const LookupQuery& q);

}  // namespace unitrate::fuzz
