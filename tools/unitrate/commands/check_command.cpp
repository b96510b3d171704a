#include "commands/check_command.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "commands/block_load.h"
#include "commands/check_findings.h"
#include "commands/check_report.h"
#include "commands/load_result_text.h"
#include "commands/trial_load.h"
#include "formats/json_text.h"
#include "formats/value_list.h"
#include "io/progress_line.h"
#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "store/rate_store.h"
#include "store/trim_blanks.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

// check reads its input once, front to back, so that standard input, a
// FIFO or a device is checked as it streams by. Every result it quotes is
// the library loader's own: the header's from a load of the header alone,
// the records' from a scan-only load of them, block by block, as they are
// read (BlockLoad). A scan-only load gathers the categories that the load
// modes check without filing the records, so check's memory does not grow
// with a store of them; a full load gives the same results for whole
// records, which are all that check passes on.

namespace {

// "1 key", "2 keys".
std::string counted(std::size_t n, const std::string& singular, const std::string& plural = "") {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

// How many categories and subcategories the summary names.
constexpr std::size_t VALUES_SHOWN = 20;

// A file that ends inside its header.
void check_short_file(CheckReport& report, RateFileReader& reader, const CheckOptions& options) {
  InputFile& input = reader.input();
  const std::size_t size = input.available(HEADER_SIZE);
  RateStore scratch;
  BlockLoad load(scratch, {reinterpret_cast<const unsigned char*>(input.data()), size},
                 options.tag.value_or(""), options.metric.value_or(1), 0, true);
  report.error({"header"}, short_header_message() + std::to_string(load.finish()));
}

// The header, and the load that check reports on: with the tag and metric
// asked for, each defaulting to what the file's header agrees with.
struct CheckedHeader {
  std::array<unsigned char, HEADER_SIZE> bytes{};
  std::string tag;
  std::string unit;
  int agreeing_metric = 1;
  std::string expected_tag;
  int metric = 1;
  bool passes = false;  // the loader takes it with expected_tag and metric
  std::span<const unsigned char> view() const { return bytes; }
};

CheckedHeader check_header(CheckReport& report, const unsigned char* header,
                           const CheckOptions& options) {
  CheckedHeader checked;
  std::memcpy(checked.bytes.data(), header, HEADER_SIZE);
  checked.tag = read_fixed_text(header, header_field::dataset_tag);
  checked.unit = read_fixed_text(header, header_field::unit_system);
  // Loaded with its own tag, the header fails only on its unit system.
  RateStore own_scratch;
  const bool is_metric =
      trial_load_header(own_scratch, header, checked.tag, 1, 0) != UNITRATE_LOAD_UNIT_MISMATCH;
  checked.agreeing_metric = is_metric ? 1 : 0;
  report.note({"header"}, "dataset_tag " + json_quoted(checked.tag) + ", unit_system " +
                              json_quoted(checked.unit) +
                              (is_metric ? " (metric)" : " (not metric)"));
  for (const auto& [name, field] : {std::pair{"dataset_tag", header_field::dataset_tag},
                                    std::pair{"unit_system", header_field::unit_system}}) {
    if (std::memchr(header + field.offset, 0, field.width) == nullptr) {
      report.warning({"header"}, std::string(name) + " fills its 4-byte field with no NUL");
    }
  }

  checked.expected_tag = options.tag.value_or(checked.tag);
  checked.metric = options.metric.value_or(checked.agreeing_metric);
  RateStore scratch;
  const int result = trial_load_header(scratch, header, checked.expected_tag, checked.metric, 0);
  checked.passes = result != UNITRATE_LOAD_TAG_MISMATCH && result != UNITRATE_LOAD_UNIT_MISMATCH;
  if (result == UNITRATE_LOAD_TAG_MISMATCH) {
    report.error({"header"}, "dataset_tag " + json_quoted(checked.tag) + " is not the expected " +
                                 json_quoted(trim_blanks(checked.expected_tag)) +
                                 ": a load returns " + std::to_string(result));
  } else if (result == UNITRATE_LOAD_UNIT_MISMATCH) {
    report.error({"header"}, "unit_system " + json_quoted(checked.unit) +
                                 " does not agree with metric " + std::to_string(checked.metric) +
                                 ": a load returns " + std::to_string(result));
  }
  return checked;
}

// What the walk over the records gathers, and the loader's results in
// modes 0, 1 and 2.
struct CheckedRecords {
  RecordTally tally;
  std::int64_t count = 0;
  int mode0 = 0;
  int mode1 = 0;
  int mode2 = 0;
};

CheckedRecords check_records(CheckReport& report, RateFileReader& reader, ProgressLine& progress,
                             const CheckedHeader& header) {
  CheckedRecords checked;
  RateStore scratch;
  BlockLoad load(scratch, header.view(), header.expected_tag, header.metric, 0, true);
  while (const unsigned char* bytes = reader.next_record()) {
    check_record(report, checked.tally, reader.record_count() - 1, bytes);
    load.add(bytes);
    progress.update(static_cast<std::uint64_t>(reader.record_count()), reader.input().position(),
                    reader.input().size_hint());
  }
  progress.finish();
  checked.count = reader.record_count();
  if (const std::size_t fragment = reader.fragment_size(); fragment > 0) {
    report.error(FindingPlace::of_byte(record_offset(checked.count)), fragment_message(fragment));
  }
  checked.mode0 = load.finish();
  // The category checks look at the store's sets as a whole, so loading
  // the header alone onto the store that the records went to gives the
  // verdict of modes 1 and 2 on them.
  const unsigned char* bytes = header.bytes.data();
  checked.mode1 = trial_load_header(scratch, bytes, header.expected_tag, header.metric, 1);
  checked.mode2 = trial_load_header(scratch, bytes, header.expected_tag, header.metric, 2);
  return checked;
}

// What a load makes of it.
void report_load(CheckReport& report, const CheckedHeader& header, const CheckedRecords& records) {
  if (records.count == 0) {
    RateStore scratch;
    const int plain = header.passes ? records.mode0
                                    : trial_load_header(scratch, header.bytes.data(), header.tag,
                                                        header.agreeing_metric, 0);
    report.warning({"records"},
                   "no record follows the header: a load returns " + std::to_string(plain));
  }
  if (!header.passes) return;
  const std::string arguments = "expected tag " + json_quoted(header.tag) + " and metric " +
                                std::to_string(header.agreeing_metric);
  report.note({"load"}, "a load with " + arguments + " and mode 0 returns " +
                            std::to_string(records.mode0) + " (" +
                            std::string(load_result_meaning(records.mode0)) + ")");
  if (records.mode1 == UNITRATE_LOAD_NO_CATEGORY_ZERO) {
    report.note({"load"},
                "no record has category 0: mode 1 returns " + std::to_string(records.mode1));
  }
  if (records.mode2 == UNITRATE_LOAD_CATEGORY_ZERO_ONLY) {
    report.note({"load"},
                "category 0 is the only category: mode 2 returns " + std::to_string(records.mode2));
  }
}

void report_summary_text(CheckReport& report, const CheckOptions& options,
                         const CheckedRecords& records) {
  const RecordTally& tally = records.tally;
  report.summary(counted(records.count, "record") + ", " +
                 counted(tally.first_triple_of_key.size(), "key") + ", " +
                 counted(tally.categories.size(), "category", "categories") + " (" +
                 value_list(tally.categories, VALUES_SHOWN) + "), " +
                 counted(tally.subcategories.size(), "subcategory", "subcategories") + " (" +
                 value_list(tally.subcategories, VALUES_SHOWN) + ")");
  std::string statuses;
  for (const auto& [status, n] : tally.statuses) {
    statuses += (statuses.empty() ? "" : ", ") + std::string("status ") + std::to_string(status) +
                ": " + std::to_string(n);
  }
  if (!statuses.empty()) report.summary(statuses);
  report.summary(counted(report.errors(), "error") + ", " + counted(report.warnings(), "warning"));
  if (report.hidden_warnings() > 0 || report.hidden_notes() > 0) {
    std::string hidden;
    if (report.hidden_warnings() > 0) hidden = counted(report.hidden_warnings(), "warning");
    if (report.hidden_notes() > 0) {
      hidden += (hidden.empty() ? "" : " and ") + counted(report.hidden_notes(), "note");
    }
    report.summary("not shown: " + hidden + " (below --severity " +
                   (options.severity == Severity::error ? "error" : "warning") + ")");
  }
}

// The summary as one last JSON object, every value listed.
void report_summary_json(CheckReport& report, const CheckedHeader& header,
                         const CheckedRecords& records) {
  const RecordTally& tally = records.tally;
  const auto array = [](const std::set<std::int32_t>& values) {
    std::string text = "[";
    for (const std::int32_t value : values) {
      text += (text.size() > 1 ? "," : "") + std::to_string(value);
    }
    return text + "]";
  };
  std::string object = "{\"file\":";
  append_json_text(object, report.file());
  object += R"(,"summary":{"dataset_tag":)";
  append_json_text(object, header.tag);
  object += ",\"unit_system\":";
  append_json_text(object, header.unit);
  object += ",\"records\":" + std::to_string(records.count) +
            ",\"keys\":" + std::to_string(tally.first_triple_of_key.size()) +
            ",\"categories\":" + array(tally.categories) +
            ",\"subcategories\":" + array(tally.subcategories) + ",\"statuses\":{";
  bool first = true;
  for (const auto& [status, n] : tally.statuses) {
    object += (first ? "\"" : ",\"") + std::to_string(status) + "\":" + std::to_string(n);
    first = false;
  }
  object += "},\"errors\":" + std::to_string(report.errors()) +
            ",\"warnings\":" + std::to_string(report.warnings()) +
            ",\"notes\":" + std::to_string(report.notes()) + R"(,"not_shown":{"warnings":)" +
            std::to_string(report.hidden_warnings()) +
            ",\"notes\":" + std::to_string(report.hidden_notes()) + "}}}\n";
  report.json_line(object);
}

}  // namespace

int run_check(const CheckOptions& options) {
  RateFileReader reader(options.input);
  ProgressLine progress("check " + reader.name(), !options.quiet);
  CheckReport report(reader.name(), options.quiet ? Severity::error : options.severity,
                     options.json, progress);
  if (const unsigned char* header = reader.header(); header == nullptr) {
    check_short_file(report, reader, options);
  } else {
    const CheckedHeader checked_header = check_header(report, header, options);
    const CheckedRecords records = check_records(report, reader, progress, checked_header);
    report_load(report, checked_header, records);
    if (options.json && !options.quiet) report_summary_json(report, checked_header, records);
    if (!options.json && !options.quiet) report_summary_text(report, options, records);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fail("cannot write the output: " + errno_text());
  }
  return report.exit_status();
}

}  // namespace unitrate::tool
