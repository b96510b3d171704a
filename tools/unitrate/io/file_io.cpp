/*
 * Drains an InputFile block by block into one string, which grows with what remains.
 */
#include "io/file_io.h"

#include "io/input_file.h"

namespace unitrate::tool {

std::string read_rest(InputFile& input) {
  std::string content;
  while (const std::size_t got = input.available(InputFile::block_size())) {
    content.append(input.data(), got);
    input.consume(got);
  }
  return content;
}

}  // namespace unitrate::tool
