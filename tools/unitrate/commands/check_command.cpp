#include "commands/check_command.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "commands/check_findings.h"
#include "commands/check_report.h"
#include "commands/load_result_text.h"
#include "commands/trial_load.h"
#include "formats/json_text.h"
#include "formats/value_list.h"
#include "io/progress_line.h"
#include "io/rate_file_reader.h"
#include "io/spooled_input.h"
#include "ratefile/rate_file_format.h"
#include "store/rate_store.h"
#include "store/trim_blanks.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

// "1 key", "2 keys".
std::string counted(std::size_t n, const std::string& singular, const std::string& plural = "") {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

// How many categories and subcategories the summary names.
constexpr std::size_t VALUES_SHOWN = 20;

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

int check_input(const CheckOptions& options);

}  // namespace

int run_check(const CheckOptions& options) {
  const int status = check_input(options);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fail("cannot write the output: " + errno_text());
  }
  return status;
}

namespace {

int check_input(const CheckOptions& options) {
  // The trial loads and the walk each read the file from its start, so
  // standard input (or a FIFO) is first copied to a temporary file.
  const SpooledInput input(options.input);
  RateFileReader reader(input.path(), input.name());
  ProgressLine progress("check " + reader.name(), !options.quiet);
  CheckReport report(reader.name(), options.quiet ? Severity::error : options.severity, progress);

  // Every result below is the loader's own, from a trial load on a
  // scratch store; check only says what it means.
  const unsigned char* header = reader.header();
  if (header == nullptr) {
    RateStore scratch;
    const int result =
        trial_load(scratch, input.path(), options.tag.value_or(""), options.metric.value_or(1), 0);
    report.error("header", short_header_message() + std::to_string(result));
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
  const LoadResults load = load_results(input.path(), header, expected_tag, metric);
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
    progress.update(static_cast<std::uint64_t>(reader.record_count()), reader.input().position(),
                    reader.input().size_hint());
  }
  progress.finish();
  const std::int64_t count = reader.record_count();
  if (const std::size_t fragment = reader.fragment_size(); fragment > 0) {
    report.error("byte " + std::to_string(record_offset(count)), fragment_message(fragment));
  }

  // What a load makes of it.
  if (count == 0) {
    RateStore plain_scratch;
    const int plain =
        header_passes ? result : trial_load(plain_scratch, input.path(), tag, agreeing_metric, 0);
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

  // Summary (none under --quiet).
  if (options.quiet) return report.exit_status();
  std::string statuses;
  for (const auto& [status, n] : tally.statuses) {
    statuses += (statuses.empty() ? "" : ", ") + std::string("status ") + std::to_string(status) +
                ": " + std::to_string(n);
  }
  report.summary(counted(count, "record") + ", " + counted(tally.triples_of_key.size(), "key") +
                 ", " + counted(tally.categories.size(), "category", "categories") + " (" +
                 value_list(tally.categories, VALUES_SHOWN) + "), " +
                 counted(tally.subcategories.size(), "subcategory", "subcategories") + " (" +
                 value_list(tally.subcategories, VALUES_SHOWN) + ")");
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
  return report.exit_status();
}

}  // namespace

}  // namespace unitrate::tool
