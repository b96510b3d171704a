#include "ratefile/load_rate_file.h"

#include <cstdint>
#include <new>

#include "ratefile/rate_file_format.h"
#include "ratefile/slot_decoder.h"
#include "store/rate_key.h"
#include "store/trim_blanks.h"
#include "unitrate.h"

namespace unitrate {

namespace {

// Inserts values into an ordered set and its lookup index, skipping both
// when a value repeats the one before, as categories and subcategories
// mostly do. Should memory run out in between, the set may hold a value
// that the index lacks: that of the record being read, which is then not
// filed, so no lookup could have found it anyway.
class SetGatherer {
 public:
  SetGatherer(std::set<std::int32_t>& set, ValueIndex& index) noexcept : set_(set), index_(index) {}
  void add(std::int32_t value) {
    if (has_last_ && value == last_) return;
    set_.insert(value);
    insert(index_, value);
    last_ = value;
    has_last_ = true;
  }

 private:
  std::set<std::int32_t>& set_;
  ValueIndex& index_;
  std::int32_t last_ = 0;
  bool has_last_ = false;
};

// Files every whole record that follows the header. A shorter tail, from
// a cut file or a read error, ends the loop and is ignored.
long long file_records(RateStore& store, RateFileInput& input) {
  SetGatherer categories(store.categories, store.category_index);
  SetGatherer subcategories(store.subcategories, store.subcategory_index);
  // Room for every record that a file of known size can hold, at once: no
  // growth of the table while it is read.
  reserve_records(store.rates, input.size_hint() / RECORD_SIZE);
  // Records are filed LAG behind the one decoded: meanwhile the tags of
  // each one's home group (or its long list's index entry) are fetched
  // from memory, so that filing rarely waits for them. Each is decoded
  // straight into the form its slot takes. The slot itself is not
  // fetched: filing overwrites it whole, past the caches where the table
  // is large.
  constexpr std::size_t LAG = 8;
  constexpr std::size_t RING = 16;  // a power of two above LAG
  static_assert(LAG < RING && (RING & (RING - 1)) == 0);
  SlotImage images[RING] = {};
  std::int32_t record_categories[RING] = {};
  std::int32_t record_subcategories[RING] = {};
  std::size_t decoded = 0;  // records decoded, and filed
  std::size_t filed = 0;
  const auto file_next = [&]() {
    const std::size_t at = filed % RING;
    // Gathered before filing: should filing run out of memory, the sets
    // may name a value without a record, which they are allowed to, but
    // no filed record is ever missing from them.
    categories.add(record_categories[at]);
    subcategories.add(record_subcategories[at]);
    file_record(store.rates, images[at]);
    ++filed;
  };
  // However filing ends, what it wrote is made visible in order.
  struct FinishWrites {
    FinishWrites() = default;
    FinishWrites(const FinishWrites&) = delete;
    FinishWrites& operator=(const FinishWrites&) = delete;
    ~FinishWrites() { finish_streamed_writes(); }
  } finish_writes;
  while (input.available(RECORD_SIZE) == RECORD_SIZE) {
    const std::size_t at = decoded % RING;
    const unsigned char* bytes = input.data();
    decode_slot(bytes, images[at]);
    record_categories[at] = read_int32(bytes, record_field::category);
    record_subcategories[at] = read_int32(bytes, record_field::subcategory);
    input.consume(RECORD_SIZE);
    prefetch_for_filing(store.rates, images[at]);
    ++decoded;
    if (decoded > LAG) file_next();
  }
  while (filed != decoded) file_next();
  return static_cast<long long>(filed);
}

// Gathers the category of every record, a last one cut short included as
// long as it holds its category, and 0 as its subcategory; files nothing.
long long scan_categories(RateStore& store, RateFileInput& input) {
  constexpr std::size_t category_width = record_field::category.width;
  SetGatherer categories(store.categories, store.category_index);
  SetGatherer subcategories(store.subcategories, store.subcategory_index);
  long long count = 0;
  for (;;) {
    const std::size_t have = input.available(RECORD_SIZE);
    if (have < category_width) break;
    categories.add(read_int32(input.data(), record_field::category));
    subcategories.add(0);
    ++count;
    if (have < RECORD_SIZE) break;
    input.consume(RECORD_SIZE);
  }
  return count;
}

}  // namespace

int load_rate_file(RateStore& store, RateFileInput& input, const char* expected_tag, int metric,
                   int mode, int scan_only) {
  if (!input.is_open()) return UNITRATE_LOAD_NO_RECORDS;
  // An empty file, or one that ends inside the header, holds no header.
  if (input.available(HEADER_SIZE) < HEADER_SIZE) return UNITRATE_LOAD_NO_RECORDS;

  const std::string_view tag = read_fixed_text(input.data(), header_field::dataset_tag);
  const std::string_view unit = read_fixed_text(input.data(), header_field::unit_system);
  if (tag != trim_blanks(expected_tag)) return UNITRATE_LOAD_TAG_MISMATCH;
  assign(store.dataset_tag, tag);
  const bool is_metric = unit == METRIC_UNIT_SYSTEM;
  if ((is_metric && metric != 1) || (!is_metric && metric != 0)) return UNITRATE_LOAD_UNIT_MISMATCH;
  assign(store.unit_system, unit);
  store.load_mode = mode;
  input.consume(HEADER_SIZE);

  const long long count =
      scan_only != 0 ? scan_categories(store, input) : file_records(store, input);

  int result = count > 0 ? UNITRATE_LOAD_OK : UNITRATE_LOAD_NO_RECORDS;
  if (mode == 1 && !store.categories.contains(0)) result = UNITRATE_LOAD_NO_CATEGORY_ZERO;
  if (mode == 2 && store.categories.size() == 1 && store.categories.contains(0)) {
    result = UNITRATE_LOAD_CATEGORY_ZERO_ONLY;
  }
  return result;
}

int load_rate_file(RateStore& store, const char* path, const char* expected_tag, int metric,
                   int mode, int scan_only) {
  if constexpr (LOAD_REPORTS_OUT_OF_MEMORY) {
    return load_reporting_out_of_memory(store, path, expected_tag, metric, mode, scan_only);
  } else {
    RateFileInput input(path);
    return load_rate_file(store, input, expected_tag, metric, mode, scan_only);
  }
}

int load_reporting_out_of_memory(RateStore& store, const char* path, const char* expected_tag,
                                 int metric, int mode, int scan_only) {
  try {
    RateFileInput input(path);
    return load_rate_file(store, input, expected_tag, metric, mode, scan_only);
  } catch (const std::bad_alloc&) {
    return UNITRATE_LOAD_OUT_OF_MEMORY;
  }
}

}  // namespace unitrate
