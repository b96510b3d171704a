/*
 * Compares two rate files by the answers their lookups give, or record by record, and writes the
 * differences as text, CSV, JSON or, for a summary, HTML. run_diff refuses options that do not go
 * together, loads both files into stores of their own, and puts the header's changes into the
 * output buffer first. It then counts and writes the answers' changes itself, or hands over to
 * diff_records or diff_summary, which append to the same buffer. Each path finishes the output
 * before it returns 1 for a difference in header or content, 0 for none.
 */
#include "commands/diff_command.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/block_load.h"
#include "commands/trial_load.h"
#include "diff/answer_changes.h"
#include "diff/answer_summary.h"
#include "diff/record_changes.h"
#include "diff/record_fields.h"
#include "diff/summary_html.h"
#include "diff/summary_report.h"
#include "explain/visible_text.h"
#include "formats/csv_writer.h"
#include "formats/json_lines_writer.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "io/console_text.h"
#include "io/output_buffer.h"
#include "io/output_file.h"
#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "records/record_columns.h"
#include "store/rate_store.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// A rate file loaded as a host's load with its own tag and unit system
// would load it, into a store of the tool's own.
struct LoadedFile {
  std::string name;
  std::string tag;
  std::string unit;
  std::unique_ptr<RateStore> store = std::make_unique<RateStore>();
};

// A regular file is loaded by its path, in one load that takes the
// store's memory at once; standard input, a FIFO or a device is read once,
// as it streams by, its records loaded block by block.
void load_for_diff(const std::string& input, bool quiet, LoadedFile& file) {
  RateFileReader reader(input);
  const std::string& name = reader.name();
  file.name = name;
  const unsigned char* header = reader.header();
  if (header == nullptr) fail(Status::in_file(name, "the file ends before its 8-byte header"));
  file.tag = read_fixed_text(header, header_field::dataset_tag);
  file.unit = read_fixed_text(header, header_field::unit_system);
  // Taken from the file's own unit system, so that the load below agrees with the header whichever
  // system it names.
  const int metric = file.unit == METRIC_UNIT_SYSTEM ? 1 : 0;
  int loaded = 0;
  std::uint64_t size = reader.input().size_hint();
  // A size of 0 means that none is known, so such an input is streamed like standard input.
  if (!reader.input().is_stdin() && size > 0) {
    loaded = trial_load(*file.store, input, file.tag, metric, 0);
  } else {
    // The load gets a copy of the header's bytes, which stays put while the reader goes on to the
    // records.
    const std::vector<unsigned char> header_bytes(header, header + HEADER_SIZE);
    BlockLoad load(*file.store, header_bytes, file.tag, metric, 0, false);
    while (const unsigned char* record = reader.next_record()) load.add(record);
    loaded = load.finish();
    // A stream's size is known only now, from what was read. With an 8-byte header and 153-byte
    // records, two records and 5 bytes more make 8 + 306 + 5 = 319.
    size =
        static_cast<std::uint64_t>(record_offset(reader.record_count())) + reader.fragment_size();
  }
  // A result of 0 goes on to the comparison just as 1 does; any other ends the command.
  if (loaded != 1 && loaded != 0) {
    fail(Status::in_file(name,
                         "the file could not be loaded (result " + std::to_string(loaded) + ")"));
  }
  // The header was read, so the unsigned subtraction does not wrap. For a size of 319, (319 - 8) %
  // 153 = 5 bytes are left over, and the warning places them at byte 314.
  const std::uint64_t fragment = (size - HEADER_SIZE) % RECORD_SIZE;
  if (fragment == 0 || quiet) return;
  print_message(name + ": byte " + std::to_string(size - fragment) +
                ": warning: " + std::to_string(fragment) +
                " bytes after the last whole record, which a load passes over");
}

// The header's texts: what a load expecting the old ones now returns.
struct HeaderChange {
  const char* field;
  std::string before;
  std::string after;
  std::string effect;
};

// The tag and the unit system are compared independently, so the result has zero, one or two
// changes, the tag's first.
std::vector<HeaderChange> header_changes(const LoadedFile& before, const LoadedFile& after) {
  std::vector<HeaderChange> changes;
  if (before.tag != after.tag) {
    changes.push_back({"dataset_tag", before.tag, after.tag,
                       "a load expecting " + json_quoted(before.tag) + " now returns -1"});
  }
  // A load's metric argument depends only on whether the text is METRIC_UNIT_SYSTEM. One
  // non-metric text replaced by another is therefore a change of the header, but not of what a
  // load accepts.
  if (before.unit != after.unit) {
    const bool was_metric = before.unit == METRIC_UNIT_SYSTEM;
    const bool is_metric = after.unit == METRIC_UNIT_SYSTEM;
    changes.push_back(
        {"unit_system", before.unit, after.unit,
         was_metric == is_metric
             ? std::string("metric or not as before")
             : "a load with metric " + std::string(was_metric ? "1" : "0") + " now returns -2"});
  }
  return changes;
}

const char* kind_name(AnswerChange::Kind kind) {
  switch (kind) {
    case AnswerChange::Kind::added:
      return "added";
    case AnswerChange::Kind::removed:
      return "removed";
    case AnswerChange::Kind::changed:
      break;
  }
  return "changed";
}

std::string result_words(int result) {
  return std::to_string(result) + (result == STATUS_DELETED ? " (deletion marker)" : "");
}

// The outputs of an answer as a person reads them: each written one, or
// "not written".
std::array<std::string, 4> shown_outputs(const LookupAnswer& answer) {
  const auto text = [](std::string_view written) {
    while (!written.empty() && written.back() == ' ') written.remove_suffix(1);  // the padding
    return visible_text(written);
  };
  // "not written" is also the mark by which append_answer_words leaves an output out, so the two
  // must use the same words. The order here is that of OUTPUT_NAMES, which is indexed alongside.
  return {answer_wrote(answer, HAS_RESULT_TEXT) ? text(answer_text(answer)) : "not written",
          answer_wrote(answer, HAS_RESULT_CODE) ? text(answer_code(answer)) : "not written",
          answer_wrote(answer, HAS_VALUE1) ? format_value(answer.value1) : "not written",
          answer_wrote(answer, HAS_VALUE2) ? format_value(answer.value2) : "not written"};
}

constexpr std::array<const char*, 4> OUTPUT_NAMES = {"out_text", "out_code", "out_value1",
                                                     "out_value2"};

void append_answer_words(std::string& out, const LookupAnswer& answer) {
  out += "result " + result_words(answer.result);
  const auto shown = shown_outputs(answer);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != "not written") out += std::string(", ") + OUTPUT_NAMES[i] + " " + shown[i];
  }
}

// An added answer shows only its new side and a removed one only its old side; a changed answer
// lists just the parts that differ, as "old -> new".
void append_text_line(std::string& out, const AnswerChange& change) {
  out += kind_name(change.kind);
  out += ": category " + std::to_string(change.category) + ", code " + std::to_string(change.code) +
         ", subcategory " + std::to_string(change.subcategory) + ", selectors";
  for (const std::string& selector : change.selectors) out += " " + visible_text(selector);
  out += ": ";
  if (change.kind == AnswerChange::Kind::added) {
    append_answer_words(out, change.after);
  } else if (change.kind == AnswerChange::Kind::removed) {
    append_answer_words(out, change.before);
  } else {
    std::string parts;
    if (change.before.result != change.after.result) {
      parts = "result " + result_words(change.before.result) + " -> " +
              result_words(change.after.result);
    }
    // Nothing is written under a deletion marker: its result says it all.
    const bool deletion = change.before.result < 0 || change.after.result < 0;
    // The outputs are compared as shown, after trailing blanks are dropped, so padding alone is
    // not listed. An output that only one side writes appears as "not written" on the other.
    const auto before = shown_outputs(change.before);
    const auto after = shown_outputs(change.after);
    for (std::size_t i = 0; i < before.size() && !deletion; ++i) {
      if (before[i] == after[i]) continue;
      parts += (parts.empty() ? "" : ", ") + std::string(OUTPUT_NAMES[i]) + " " + before[i] +
               " -> " + after[i];
    }
    out += parts;
  }
  out += '\n';
}

// The fields must keep the order of CSV_COLUMNS: the kind, three numbers, four selectors, then
// five fields for each of the old and new answers.
void append_csv_line(std::string& out, const AnswerChange& change) {
  out += kind_name(change.kind);
  out += ',' + std::to_string(change.category) + ',' + std::to_string(change.code) + ',' +
         std::to_string(change.subcategory);
  for (const std::string& selector : change.selectors) {
    out += ',';
    append_csv_field(out, selector);
  }
  out += ',';
  append_answer_csv(out, change.before);
  out += ',';
  append_answer_csv(out, change.after);
  out += '\n';
}

// Both "old" and "new" are present whatever the kind, so a reader of the lines can rely on the
// same members. append_answer_json adds only the members; the braces around them are written here.
void append_json_line(std::string& out, const AnswerChange& change) {
  out += R"({"change":")";
  out += kind_name(change.kind);
  out += R"(","category":)" + std::to_string(change.category) +
         ",\"code\":" + std::to_string(change.code) +
         ",\"subcategory\":" + std::to_string(change.subcategory);
  for (std::size_t i = 0; i < change.selectors.size(); ++i) {
    // Selectors are numbered from 1 in the output, as in the CSV column names.
    out += ",\"selector" + std::to_string(i + 1) + "\":";
    append_json_text(out, change.selectors[i]);
  }
  out += ",\"old\":{";
  append_answer_json(out, change.before);
  out += "},\"new\":{";
  append_answer_json(out, change.after);
  out += "}}\n";
}

// Only the text form tells the effect on a load; CSV and JSON give the two values alone.
void append_header_change(std::string& out, DiffFormat format, const HeaderChange& change) {
  switch (format) {
    case DiffFormat::text:
      out += std::string("header: ") + change.field + " " + visible_text(change.before) + " -> " +
             visible_text(change.after) + " (" + change.effect + ")\n";
      break;
    case DiffFormat::csv:
      // A comment before the column names, as dump writes the header.
      out += std::string("# ") + change.field + " " + json_quoted(change.before) + " -> " +
             json_quoted(change.after) + "\n";
      break;
    case DiffFormat::json:
    case DiffFormat::html:  // never: a page puts the header in itself
      out += std::string(R"({"change":"header","field":")") + change.field + R"(","old":)";
      append_json_text(out, change.before);
      out += R"(,"new":)";
      append_json_text(out, change.after);
      out += "}\n";
      break;
  }
}

const char* record_kind_name(RecordChange::Kind kind) {
  switch (kind) {
    case RecordChange::Kind::removed:
      return "removed";
    case RecordChange::Kind::moved:
      return "moved";
    case RecordChange::Kind::inserted:
      break;
  }
  return "inserted";
}

// ABSENT_VALUE is a marker, so exact comparison of floats is meant: a value merely close to it is
// shown as a number.
std::string value_words(float value) {
  return value == ABSENT_VALUE ? std::string("absent") : format_value(value);
}

// A field's value as a person reads it.
std::string shown_field(std::int32_t value) { return std::to_string(value); }
// These overloads let the generic callback in append_record_words show a field by its type, so a
// new field type needs one of its own.
std::string shown_field(float value) { return value_words(value); }
std::string shown_field(std::string_view text) { return visible_text(text); }

// The stem of a numbered field's name ("selector" of "selector3"), or an
// empty one.
std::string_view numbered_stem(std::string_view name) {
  // Takes off a single digit: "selector3" gives "selector", but "selector12" would give
  // "selector1" and start a group of its own.
  if (name.empty() || name.back() < '0' || name.back() > '9') return {};
  return name.substr(0, name.size() - 1);
}

// Every field of the record table and the status: "category 12, ...".
// Numbered texts of one stem are shown together, "selectors "A" "" "" """.
void append_record_words(std::string& out, const RateRecord& record) {
  // The stem of the field before, empty if that one was not a numbered text. It is a view into the
  // field's name, which must outlive the callback.
  std::string_view group;
  bool first = true;
  for_each_record_field(record, [&](std::string_view name, const auto& value) {
    std::string_view stem;
    // Only texts are grouped; a numbered field of another type keeps its full name and gets a
    // comma before it.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string_view>) {
      stem = numbered_stem(name);
    }
    // For selector1 the stem "selector" is new, so "selectors " is written before the value;
    // selector2 to selector4 then add a blank and their value. Fields of one stem must be
    // neighbours for this, as any other field in between resets the group.
    if (!stem.empty() && stem == group) {
      out += ' ';
    } else {
      if (!first) out += ", ";
      out += stem.empty() ? std::string(name) : std::string(stem) + "s";
      out += ' ';
    }
    group = stem;
    first = false;
    out += shown_field(value);
  });
  out += ", status " + std::to_string(record.status);
}

void append_record_text_line(std::string& out, const RecordChange& change, const LoadedFile& before,
                             const LoadedFile& after) {
  out += record_kind_name(change.kind);
  out += ": ";
  // A negative position means that the record has no place in that file. Where both are given, an
  // arrow joins them: "a.dat record 3 -> b.dat record 5".
  if (change.before >= 0) out += before.name + " record " + std::to_string(change.before);
  if (change.before >= 0 && change.after >= 0) out += " -> ";
  if (change.after >= 0) out += after.name + " record " + std::to_string(change.after);
  out += ": ";
  append_record_words(out, change.record);
  out += '\n';
}

// The columns must follow the order in which append_record_line writes: the kind, the two
// positions, the record's fields and last the status.
void append_record_csv_header(std::string& out) {
  out += "change,old_record,new_record";
  for (const RecordColumn& column : RECORD_COLUMNS) {
    out += ',';
    out += column.name;
  }
  out += ',';
  out += STATUS_COLUMN;
  out += '\n';
}

std::string position_text(std::int64_t position, const char* none) {
  return position < 0 ? std::string(none) : std::to_string(position);
}

void append_record_line(std::string& out, DiffFormat format, const RecordChange& change) {
  const RateFileRecord record = to_file_record(change.record);
  if (format == DiffFormat::csv) {
    // A missing position is an empty CSV field here and null in the JSON below.
    out += std::string(record_kind_name(change.kind)) + "," + position_text(change.before, "") +
           "," + position_text(change.after, "") + ",";
    append_csv_record(out, record, change.record.status);
    return;
  }
  out += R"({"change":")" + std::string(record_kind_name(change.kind)) + R"(","old_record":)" +
         position_text(change.before, "null") + R"(,"new_record":)" +
         position_text(change.after, "null") + R"(,"record":)";
  // The nested record is a whole JSON line. Its last character becomes the brace that closes the
  // outer object, so {"a":1} and a line feed turn into {"a":1}} and a new line feed.
  append_json_lines_record(out, record, change.record.status);
  out.back() = '}';  // in place of the record line's line feed
  out += '\n';
}

// The line that ends a text diff, and all that -q prints:
// "OLD -> NEW: 1 added, 0 removed, 2 changed, header changed".
void append_summary(std::string& out, const LoadedFile& before, const LoadedFile& after,
                    const std::vector<HeaderChange>& headers,
                    const std::array<std::pair<long long, const char*>, 3>& counts) {
  // The counts come with their words because callers list them in an order of their own, which
  // need not be that of their enum.
  out += before.name + " -> " + after.name + ":";
  for (std::size_t i = 0; i < counts.size(); ++i) {
    out += (i == 0 ? " " : ", ") + std::to_string(counts[i].first) + " " + counts[i].second;
  }
  out += headers.empty() ? "\n" : ", header changed\n";
}

// The header's changes as a JSON array of {"field":...,"old":...,"new":...}.
std::string header_json(const std::vector<HeaderChange>& headers) {
  std::string out = "[";
  for (const HeaderChange& change : headers) {
    // A size of 1 means that only the bracket is there, so the first change gets no comma. With no
    // changes the result is "[]".
    out += out.size() == 1 ? "" : ",";
    out += std::string(R"({"field":")") + change.field + R"(","old":)";
    append_json_text(out, change.before);
    out += R"(,"new":)";
    append_json_text(out, change.after);
    out += '}';
  }
  return out + "]";
}

int diff_summary(const DiffOptions& options, const std::vector<HeaderChange>& headers,
                 const LoadedFile& before, const LoadedFile& after, OutputBuffer& output) {
  SummaryBuilder builder(options.by_subcategory, options.top);
  bool differ = !headers.empty();
  // The builder has to see every change before it can sum them up, so nothing is written during
  // the walk.
  for_each_answer_change(*before.store, *after.store, [&](const AnswerChange& change) {
    builder.add(change);
    differ = true;
  });
  const AnswerSummary summary = builder.finish();
  // For text and CSV, run_diff has already put the header's changes at the front of this buffer.
  // JSON and HTML are single documents, so they take those changes as an argument and place them
  // inside.
  std::string& out = output.text();
  switch (options.format) {
    case DiffFormat::text:
      append_summary_text(out, summary);
      break;
    case DiffFormat::csv:
      append_summary_csv(out, summary);
      break;
    case DiffFormat::json:
      append_summary_json(out, summary, header_json(headers));
      break;
    case DiffFormat::html: {
      HtmlReportNames names{before.name, after.name, {}};
      for (const HeaderChange& change : headers) {
        names.header_changes.push_back(std::string(change.field) + " " +
                                       visible_text(change.before) + " -> " +
                                       visible_text(change.after) + " (" + change.effect + ")");
      }
      append_summary_html(out, summary, names);
      break;
    }
  }
  output.finish();
  return differ ? 1 : 0;
}

int diff_records(const DiffOptions& options, const LoadedFile& before, const LoadedFile& after,
                 const std::vector<HeaderChange>& headers, OutputBuffer& output) {
  std::string& out = output.text();
  if (options.format == DiffFormat::csv && !options.quiet) append_record_csv_header(out);
  std::array<long long, 3> counts{};
  const RecordComparison comparison =
      for_each_record_change(*before.store, *after.store, [&](const RecordChange& change) {
        // The kind's enum value is the index: 0 removed, 1 moved, 2 inserted, as the summary line
        // below reads them. Counting goes before the test for quiet, which still needs the totals.
        ++counts[static_cast<std::size_t>(change.kind)];
        if (options.quiet) return;
        if (options.format == DiffFormat::text) {
          append_record_text_line(out, change, before, after);
        } else {
          append_record_line(out, options.format, change);
        }
        output.maybe_flush();
      });
  // This goes out as a message, not into the output, so CSV and JSON stay parseable.
  if (comparison.keys_in_repeat_order > 0 && !options.quiet) {
    print_message("warning: " + std::to_string(comparison.keys_in_repeat_order) +
                  " keys (the first: category " + std::to_string(comparison.category) + ", code " +
                  std::to_string(comparison.code) + ", subcategory " +
                  std::to_string(comparison.subcategory) +
                  ") repeat equal records too often to be compared in full: their repeats are "
                  "paired in order, which may name more records moved, removed or inserted than "
                  "the fewest");
  }
  const bool differ = !headers.empty() || counts[0] + counts[1] + counts[2] > 0;
  // Without quiet, CSV and JSON end after their last record line. Equal files give no summary line
  // in any format; the exit status alone tells.
  if (differ && (options.format == DiffFormat::text || options.quiet)) {
    append_summary(out, before, after, headers,
                   {{{counts[2], "inserted"}, {counts[0], "removed"}, {counts[1], "moved"}}});
  }
  output.finish();
  return differ ? 1 : 0;
}

constexpr const char* CSV_COLUMNS =
    "change,category,code,subcategory,selector1,selector2,selector3,selector4,"
    "old_result,old_out_text,old_out_code,old_out_value1,old_out_value2,"
    "new_result,new_out_text,new_out_code,new_out_value1,new_out_value2\n";

}  // namespace

int run_diff(const DiffOptions& options) {
  LoadedFile before;
  LoadedFile after;
  // The options are checked before either file is opened, so a wrong combination costs no load.
  if (options.format == DiffFormat::html && !options.summary) {
    fail("--format html is a page of diff --summary (unitrate help diff)");
  }
  if (options.summary && options.records) {
    fail("--summary sums up the answers' changes and does not go with --records");
  }
  // Standard input can be read only once, so the second load would find nothing left.
  if (options.before == "-" && options.after == "-") {
    fail("only one of the two files can be standard input (-)");
  }
  // Both inputs are tested, since writing over either one would destroy what is being compared.
  refuse_output_over_input(options.output, options.before, "diff");
  refuse_output_over_input(options.output, options.after, "diff");
  load_for_diff(options.before, options.quiet, before);
  load_for_diff(options.after, options.quiet, after);

  // Constructed after both loads, so a file that does not load ends the command before the output
  // is begun.
  OutputBuffer output(options.output);
  std::string& out = output.text();
  const std::vector<HeaderChange> headers = header_changes(before, after);
  // These two formats carry the header's changes inside their one document; separate lines ahead
  // of it would spoil it.
  const bool json_summary =
      options.summary && (options.format == DiffFormat::json || options.format == DiffFormat::html);
  if (!options.quiet && !json_summary) {
    for (const HeaderChange& change : headers) append_header_change(out, options.format, change);
  }
  if (options.records) return diff_records(options, before, after, headers, output);
  // With quiet, --summary falls through to the plain walk below, which prints the one line of
  // counts.
  if (options.summary && !options.quiet) {
    return diff_summary(options, headers, before, after, output);
  }
  // Comes after the header's changes, so their "#" lines stand above the column names.
  if (options.format == DiffFormat::csv && !options.quiet) out += CSV_COLUMNS;

  std::array<long long, 3> counts{};
  for_each_answer_change(*before.store, *after.store, [&](const AnswerChange& change) {
    // Indexed by kind: 0 added, 1 removed, 2 changed, the order in which the summary line reads
    // them.
    ++counts[static_cast<std::size_t>(change.kind)];
    if (options.quiet) return;
    switch (options.format) {
      case DiffFormat::text:
        append_text_line(out, change);
        break;
      case DiffFormat::csv:
        append_csv_line(out, change);
        break;
      case DiffFormat::json:
      case DiffFormat::html:  // never: refused without --summary
        append_json_line(out, change);
        break;
    }
    // Called after each whole line, so that the buffer need not hold the text of a long diff.
    output.maybe_flush();
  });
  // A changed header makes the files differ even when every answer is the same.
  const bool differ = !headers.empty() || counts[0] + counts[1] + counts[2] > 0;
  if (differ && (options.format == DiffFormat::text || options.quiet)) {
    append_summary(out, before, after, headers,
                   {{{counts[0], "added"}, {counts[1], "removed"}, {counts[2], "changed"}}});
  }
  output.finish();
  return differ ? 1 : 0;
}

}  // namespace unitrate::tool
