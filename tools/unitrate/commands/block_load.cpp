/*
 * Feeds records to the rate file loader in blocks, each placed after the same header bytes so that
 * the loader sees a complete small file. Once a load reports a tag or unit mismatch, later records
 * are dropped and that result stands.
 */
#include "commands/block_load.h"

#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_input.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {
// About 600 KiB: few loads per file, little memory.
constexpr std::size_t BLOCK_RECORDS = 4096;
}  // namespace

BlockLoad::BlockLoad(RateStore& store, std::span<const unsigned char> header,
                     std::string_view expected_tag, int metric, int mode, bool scan_only)
    : store_(store),
      expected_tag_(expected_tag),
      metric_(metric),
      mode_(mode),
      scan_only_(scan_only),
      header_size_(header.size()),
      block_(header.begin(), header.end()) {
  block_.reserve(HEADER_SIZE + BLOCK_RECORDS * RECORD_SIZE);
}

void BlockLoad::add(const unsigned char* record) {
  // A header that the loader refused refuses every block alike.
  if (header_refused_) return;
  block_.insert(block_.end(), record, record + RECORD_SIZE);
  if (block_.size() == header_size_ + BLOCK_RECORDS * RECORD_SIZE) load_block();
}

int BlockLoad::finish() {
  // A file without records still needs one load, for its header's result. After exactly 4096
  // records add() has already loaded the block, so nothing is loaded twice.
  if (!loaded_ || block_.size() > header_size_) load_block();
  return result_;
}

void BlockLoad::load_block() {
  RateFileInput input(std::span<const unsigned char>(block_.data(), block_.size()));
  result_ =
      load_rate_file(store_, input, expected_tag_.c_str(), metric_, mode_, scan_only_ ? 1 : 0);
  loaded_ = true;
  header_refused_ = result_ == UNITRATE_LOAD_TAG_MISMATCH || result_ == UNITRATE_LOAD_UNIT_MISMATCH;
  // Drops the loaded records but keeps the header for the next block.
  block_.resize(header_size_);
}

}  // namespace unitrate::tool
