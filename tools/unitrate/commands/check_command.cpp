#include "commands/check_command.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/load_result_text.h"
#include "commands/trial_load.h"
#include "formats/json_text.h"
#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/trim_blanks.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

// "1 key", "2 keys".
std::string counted(std::size_t n, const std::string& singular, const std::string& plural = "") {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

// Counts what it reports and prints it, one finding a line.
class CheckReport {
 public:
  explicit CheckReport(const std::string& file) : file_(file) {}

  void error(const std::string& where, const std::string& message) {
    ++errors_;
    line(where, "error: " + message);
  }
  void warning(const std::string& where, const std::string& message) {
    ++warnings_;
    line(where, "warning: " + message);
  }
  void note(const std::string& where, const std::string& message) { line(where, message); }

  int exit_status() const { return errors_ > 0 ? 2 : warnings_ > 0 ? 1 : 0; }
  long long errors() const { return errors_; }
  long long warnings() const { return warnings_; }

 private:
  void line(const std::string& where, const std::string& message) {
    std::printf("%s: %s: %s\n", file_.c_str(), where.c_str(), message.c_str());
  }
  const std::string& file_;
  long long errors_ = 0;
  long long warnings_ = 0;
};

std::string record_place(std::int64_t index) {
  return "record " + std::to_string(index) + " at byte " + std::to_string(record_offset(index));
}

void check_text_fields(CheckReport& report, const std::string& where, const unsigned char* bytes) {
  for (const RecordColumn& column : RECORD_COLUMNS) {
    if (column.kind != ColumnKind::text) continue;
    const FieldSpan field = column.field;
    if (std::memchr(bytes + field.offset, 0, field.width) != nullptr) continue;
    std::string message = std::string(column.name) + " fills its " + std::to_string(field.width) +
                          "-byte field with no NUL";
    if (column.field.offset == record_field::result_text.offset ||
        column.field.offset == record_field::result_code.offset) {
      message +=
          "; a lookup returns only its first " + std::to_string(field.width - 1) + " characters";
    } else {
      message += "; its text is read as all " + std::to_string(field.width) + " bytes";
    }
    report.warning(where, message);
  }
}

struct Triple {
  std::int32_t category;
  std::int32_t subcategory;
  std::int32_t code;
  std::int64_t first_record;
};

std::string triple_text(const Triple& t) {
  return "category " + std::to_string(t.category) + ", subcategory " +
         std::to_string(t.subcategory) + ", code " + std::to_string(t.code);
}

std::string selector_key(RateKey key, const RateRecord& record) {
  std::string text(reinterpret_cast<const char*>(&key), sizeof key);
  for (const std::string_view s : {record.selector1.view(), record.selector2.view(),
                                   record.selector3.view(), record.selector4.view()}) {
    text.append(s);
    text.push_back('\0');  // never inside a stored text
  }
  return text;
}

std::string value_list(const std::set<std::int32_t>& values) {
  constexpr std::size_t shown = 20;
  std::string text;
  std::size_t n = 0;
  for (const std::int32_t value : values) {
    if (n == shown) {
      text += ", ...";
      break;
    }
    text += (n++ == 0 ? "" : ", ") + std::to_string(value);
  }
  return text;
}

struct RecordTally {
  std::unordered_map<RateKey, std::vector<Triple>> triples_of_key;
  std::unordered_map<std::string, std::int64_t> first_with_selectors;
  std::set<std::int32_t> categories;
  std::set<std::int32_t> subcategories;
  std::map<std::int32_t, std::int64_t> statuses;
};

void check_record(CheckReport& report, RecordTally& tally, std::int64_t index,
                  const unsigned char* bytes) {
  const std::string where = record_place(index);
  RateRecord record;
  decode_record(bytes, record);
  check_text_fields(report, where, bytes);

  if (record.subcategory < 0 || record.subcategory > 9) {
    report.warning(where, "subcategory " + std::to_string(record.subcategory) +
                              " is outside 0-9; its key may be that of another triple");
  }
  if (record.code < 0 || record.code > 99'999'999) {
    report.warning(where, "code " + std::to_string(record.code) +
                              " is outside 0-99,999,999; its key may be that of another triple");
  }

  const RateKey key = make_rate_key(record.category, record.subcategory, record.code);
  std::vector<Triple>& triples = tally.triples_of_key[key];
  bool known_triple = false;
  for (const Triple& t : triples) {
    known_triple = known_triple || (t.category == record.category &&
                                    t.subcategory == record.subcategory && t.code == record.code);
  }
  if (!known_triple) {
    const Triple triple{record.category, record.subcategory, record.code, index};
    if (!triples.empty()) {
      report.warning(where, triple_text(triple) + " has the key " + std::to_string(key) + " of " +
                                triple_text(triples.front()) + " (record " +
                                std::to_string(triples.front().first_record) +
                                "); lookups by either reach the records of both");
    }
    triples.push_back(triple);
  }

  const auto [first, is_first] =
      tally.first_with_selectors.try_emplace(selector_key(key, record), index);
  if (!is_first) {
    report.warning(where, "never found: record " + std::to_string(first->second) +
                              " comes first under the same key with the same selectors");
  }

  if (record.status == STATUS_DELETED) {
    report.note(where, "deletion marker: a lookup that finds it returns -1");
  } else if (record.status == 0) {
    report.warning(where, "holds no result: a lookup that finds it returns 0, as for a miss");
  }
  tally.categories.insert(record.category);
  tally.subcategories.insert(record.subcategory);
  ++tally.statuses[record.status];
}

// What loads of the file give in modes 0, 1 and 2.
struct LoadResults {
  int mode0;
  int mode1;
  int mode2;
};

// One load of the whole file, on a scratch store that is gone again before
// check reads the records itself. The category checks look at the store's
// sets as a whole, so loading the header alone into the store that holds
// the file's records gives the verdict of modes 1 and 2 on those records
// without loading them again.
LoadResults load_results(const std::string& path, const unsigned char* header,
                         std::string_view expected_tag, int metric) {
  RateStore scratch;
  const int mode0 = trial_load(scratch, path, expected_tag, metric, 0);
  return {mode0, trial_load_header(scratch, header, expected_tag, metric, 1),
          trial_load_header(scratch, header, expected_tag, metric, 2)};
}

}  // namespace

int run_check(const CheckOptions& options) {
  CheckReport report(options.input);
  RateFileReader reader(options.input);

  // Every result below is the loader's own, from a trial load on a
  // scratch store; check only says what it means.
  const unsigned char* header = reader.header();
  if (header == nullptr) {
    RateStore scratch;
    const int result =
        trial_load(scratch, options.input, options.tag.value_or(""), options.metric.value_or(1), 0);
    report.error("header", "the file ends before its 8-byte header: a load returns " +
                               std::to_string(result));
    return report.exit_status();
  }
  const std::string tag(read_fixed_text(header, header_field::dataset_tag));
  const std::string unit(read_fixed_text(header, header_field::unit_system));
  // Loaded with its own tag, the header fails only on its unit system.
  RateStore header_scratch;
  const bool is_metric =
      trial_load_header(header_scratch, header, tag, 1, 0) != UNITRATE_LOAD_UNIT_MISMATCH;
  const int agreeing_metric = is_metric ? 1 : 0;
  report.note("header", "dataset_tag " + json_quoted(tag) + ", unit_system " + json_quoted(unit) +
                            (is_metric ? " (metric)" : " (not metric)"));
  for (const auto& [name, field] : {std::pair{"dataset_tag", header_field::dataset_tag},
                                    std::pair{"unit_system", header_field::unit_system}}) {
    if (std::memchr(header + field.offset, 0, field.width) == nullptr) {
      report.warning("header", std::string(name) + " fills its 4-byte field with no NUL");
    }
  }

  // The header as a load takes it, with the tag and metric asked for,
  // each defaulting to what the file's header agrees with.
  const std::string expected_tag = options.tag.value_or(tag);
  const int metric = options.metric.value_or(agreeing_metric);
  const LoadResults load = load_results(options.input, header, expected_tag, metric);
  const int result = load.mode0;
  const bool header_passes =
      result != UNITRATE_LOAD_TAG_MISMATCH && result != UNITRATE_LOAD_UNIT_MISMATCH;
  if (result == UNITRATE_LOAD_TAG_MISMATCH) {
    report.error("header", "dataset_tag " + json_quoted(tag) + " is not the expected " +
                               json_quoted(trim_blanks(expected_tag)) + ": a load returns " +
                               std::to_string(result));
  } else if (result == UNITRATE_LOAD_UNIT_MISMATCH) {
    report.error("header", "unit_system " + json_quoted(unit) + " does not agree with metric " +
                               std::to_string(metric) + ": a load returns " +
                               std::to_string(result));
  }

  RecordTally tally;
  while (const unsigned char* bytes = reader.next_record()) {
    check_record(report, tally, reader.record_count() - 1, bytes);
  }
  const std::int64_t count = reader.record_count();
  if (const std::size_t fragment = reader.fragment_size(); fragment > 0) {
    report.error("byte " + std::to_string(record_offset(count)),
                 std::to_string(fragment) +
                     " bytes after the last whole record are not a record (the file is cut "
                     "or not whole records); a load ignores them");
  }

  // What a load makes of it.
  if (count == 0) {
    RateStore plain_scratch;
    const int plain =
        header_passes ? result : trial_load(plain_scratch, options.input, tag, agreeing_metric, 0);
    report.warning("records",
                   "no record follows the header: a load returns " + std::to_string(plain));
  }
  if (header_passes) {
    const std::string arguments =
        "expected tag " + json_quoted(tag) + " and metric " + std::to_string(agreeing_metric);
    report.note("load", "a load with " + arguments + " and mode 0 returns " +
                            std::to_string(result) + " (" +
                            std::string(load_result_meaning(result)) + ")");
    if (load.mode1 == UNITRATE_LOAD_NO_CATEGORY_ZERO) {
      report.note("load", "no record has category 0: mode 1 returns " + std::to_string(load.mode1));
    }
    if (load.mode2 == UNITRATE_LOAD_CATEGORY_ZERO_ONLY) {
      report.note("load",
                  "category 0 is the only category: mode 2 returns " + std::to_string(load.mode2));
    }
  }

  // Summary.
  std::string statuses;
  for (const auto& [status, n] : tally.statuses) {
    statuses += (statuses.empty() ? "" : ", ") + std::string("status ") + std::to_string(status) +
                ": " + std::to_string(n);
  }
  report.note("summary", counted(count, "record") + ", " +
                             counted(tally.triples_of_key.size(), "key") + ", " +
                             counted(tally.categories.size(), "category", "categories") + " (" +
                             value_list(tally.categories) + "), " +
                             counted(tally.subcategories.size(), "subcategory", "subcategories") +
                             " (" + value_list(tally.subcategories) + ")");
  if (!statuses.empty()) report.note("summary", statuses);
  report.note("summary",
              counted(report.errors(), "error") + ", " + counted(report.warnings(), "warning"));
  return report.exit_status();
}

}  // namespace unitrate::tool
