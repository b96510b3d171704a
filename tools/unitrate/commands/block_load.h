#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/rate_store.h"

namespace unitrate::tool {

// Loads a rate file that the caller reads once, front to back, through
// the library's own loader, so that standard input, a FIFO or a device
// needs neither a second read nor a copy: the caller passes the header and
// then each whole record, and each block of records is loaded after the
// header onto the same store. A load only adds to a store, so the store
// ends as one load of the whole file would leave it, and finish() gives
// that load's result: the last block's, or the header's alone when no
// record follows (or the file ends inside its header). Memory beyond the
// store stays within one block.
class BlockLoad {
 public:
  // `header` is the file's first 8 bytes, or all of a shorter file. A
  // scan-only load gathers the categories of the records without filing
  // them.
  BlockLoad(RateStore& store, std::span<const unsigned char> header, std::string_view expected_tag,
            int metric, int mode, bool scan_only);

  // The next whole record's 153 bytes.
  void add(const unsigned char* record);
  // Loads what is left; returns the load's result (UNITRATE_LOAD_*).
  int finish();

 private:
  void load_block();

  RateStore& store_;
  std::string expected_tag_;
  int metric_;
  int mode_;
  bool scan_only_;
  std::size_t header_size_;
  std::vector<unsigned char> block_;  // the header, then the records not loaded yet
  bool loaded_ = false;               // at least one block went to the loader
  bool header_refused_ = false;       // its result is the header's, whatever follows
  int result_ = 0;
};

}  // namespace unitrate::tool
