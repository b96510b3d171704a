/*
 * Runs the library's loader on one file and puts the outcome into words. load_store opens the file
 * and gives load_rate_file a callback that copies blocks out of it, counting the bytes and keeping
 * the first eight in the StoreLoad. load_outcome_text works from that StoreLoad afterwards, so a
 * tag or unit mismatch is explained without opening the file again.
 */
#include "commands/store_load.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "commands/load_result_text.h"
#include "explain/visible_text.h"
#include "io/input_file.h"
#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_input.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

// The loader's source: the tool's own input of the file, so that the file
// is opened and read as every other input of the tool is (standard input
// for "-", the reason named when it cannot be opened or read).
struct LoadSource {
  InputFile& file;
  StoreLoad& load;

  static std::size_t read(void* source, unsigned char* into, std::size_t size) noexcept {
    auto& self = *static_cast<LoadSource*>(source);
    try {
      // Asks for one block at most, so a larger request may be filled only in part; the count
      // returned says how much came.
      const std::size_t got = self.file.available(std::min(size, InputFile::block_size()));
      std::memcpy(into, self.file.data(), got);
      self.file.consume(got);
      self.keep_header(into, got);
      return got;
    } catch (const ToolError& e) {
      // An exception must not leave a noexcept function, so the reason is kept in the load and a
      // count of 0 ends the input there.
      self.load.read_error = e.status;
      return 0;
    }
  }

  void keep_header(const unsigned char* bytes, std::size_t count) noexcept {
    // The count so far is the offset of the new bytes, so a header split over reads is joined:
    // after 5 bytes, a read of 10 puts its first 3 at offset 5, and the count becomes 15.
    const std::uint64_t at = load.bytes_read;
    if (at < HEADER_SIZE) {
      const std::size_t n = std::min<std::size_t>(count, HEADER_SIZE - at);
      std::memcpy(load.header.data() + at, bytes, n);
    }
    load.bytes_read += count;
  }
};

int load_from(StoreLoad& load, InputFile& file, const std::string& tag, int metric, int mode) {
  LoadSource source{file, load};
  RateFileInput input(LoadSource::read, &source, file.size_hint());
  return load_rate_file(*load.store, input, tag.c_str(), metric, mode, 0);
}

}  // namespace

StoreLoad load_store(const std::string& path, const std::string& tag, int metric, int mode) {
  StoreLoad load;
  // Made before the file is opened, so that the early return below also carries a store.
  load.store = std::make_unique<RateStore>();
  std::optional<InputFile> file;
  try {
    file.emplace(path);
  } catch (const ToolError& e) {
    load.name = path;
    load.open_error = e.status;
    load.result = UNITRATE_LOAD_NO_RECORDS;  // what a host's load gives
    return load;
  }
  load.name = file->name();
  if constexpr (LOAD_REPORTS_OUT_OF_MEMORY) {
    // As the exported entry point does where an exception cannot reach a
    // host, so that the tool's result is the host's.
    try {
      load.result = load_from(load, *file, tag, metric, mode);
    } catch (const std::bad_alloc&) {
      load.result = UNITRATE_LOAD_OUT_OF_MEMORY;
    }
  } else {
    load.result = load_from(load, *file, tag, metric, mode);
  }
  return load;
}

std::string load_call_text(const std::string& tag, int metric, int mode, int result) {
  return "load_unit_rate_data(" + visible_text(tag) + ", " + std::to_string(metric) + ", " +
         std::to_string(mode) + ", 0) = " + std::to_string(result);
}

std::string load_outcome_text(const StoreLoad& load, int metric) {
  // From eight bytes on the header array is full; below that its tail is still zero, so neither
  // text field is read from it.
  const bool has_header = load.bytes_read >= HEADER_SIZE;
  switch (load.result) {
    case UNITRATE_LOAD_NO_RECORDS:
      // Tested first: a file that was not opened also has bytes_read 0 and would otherwise be
      // called empty.
      if (!load.open_error.ok()) return load.open_error.message();
      if (load.bytes_read == 0) return "the file is empty";
      if (!has_header) {
        return "the file ends before its 8-byte header (" + std::to_string(load.bytes_read) +
               " bytes)";
      }
      return "no record after the header";
    case UNITRATE_LOAD_TAG_MISMATCH:
      if (has_header) {
        return "the file's tag is " +
               visible_text(read_fixed_text(load.header.data(), header_field::dataset_tag)) +
               ", not the expected tag";
      }
      break;
    case UNITRATE_LOAD_UNIT_MISMATCH:
      if (has_header) {
        // Metric 2, for instance, ends the text with ": metric 2 agrees with no file".
        return "the file's unit system is " +
               visible_text(read_fixed_text(load.header.data(), header_field::unit_system)) +
               (metric == 1   ? ", not \"MET\" (metric 1)"
                : metric == 0 ? " (metric 0 takes any other)"
                              : ": metric " + std::to_string(metric) + " agrees with no file");
      }
      break;
    default:
      break;
  }
  return std::string(load_result_meaning(load.result));
}

}  // namespace unitrate::tool
