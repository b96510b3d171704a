/*
 * Reads a rate file record by record and reports how its keys, codes and text fields are used, as
 * plain lines, JSON or an HTML page. Control runs from run_stats through count_file, which feeds
 * each record to tally_record and then derives the file size and the key classes from the finished
 * tally. The resulting FileCounts goes to one of three writers, which only format it. A new figure
 * therefore has to be gathered while counting and then added to each writer. The text field counts
 * are matched to their columns by position in RECORD_COLUMNS.
 */
#include "commands/stats_command.h"

#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "explain/visible_text.h"
#include "formats/html_page.h"
#include "formats/json_text.h"
#include "io/output_buffer.h"
#include "io/output_file.h"
#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"
#include "store/rate_key.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// How the records of one text field use its width.
struct TextFill {
  std::int64_t filled = 0;    // not empty
  std::int64_t full = 0;      // as long as the field allows with its NUL
  std::int64_t overfull = 0;  // the whole field, no NUL
};

// Grows with the distinct keys and values, not with the records, since no record is kept. The
// value maps are ordered, so the reports list values ascending whatever the file's order; per_key
// can be unordered, because only its size and counts reach a report.
struct Tally {
  std::int64_t records = 0;
  std::unordered_map<RateKey, std::uint32_t> per_key;
  std::map<std::int32_t, std::int64_t> categories;
  std::map<std::int32_t, std::int64_t> subcategories;
  std::map<std::int32_t, std::int64_t> statuses;
  // One slot for each column, not just the text ones; the slots of other columns stay zero and the
  // writers skip them.
  std::array<TextFill, COLUMN_COUNT> fill{};
};

// Records per key, in classes: 1, 2, 3, 4, 5-9, 10-99, 100 and more.
constexpr std::array<const char*, 7> KEY_CLASSES = {"1", "2", "3", "4", "5-9", "10-99", "100+"};
// Turns a key's record count into its index in KEY_CLASSES: 4 gives 3, 9 gives 4, 10 gives 5 and
// 100 gives 6. n has to be at least 1, as 0 - 1 would wrap around to a huge index; per_key keeps
// to this, since tally_record increments an entry as it creates it.
std::size_t key_class(std::uint32_t n) { return n <= 4 ? n - 1 : n < 10 ? 4 : n < 100 ? 5 : 6; }

void tally_record(Tally& tally, const unsigned char* bytes) {
  RateRecord record;
  decode_record(bytes, record);
  ++tally.records;
  ++tally.per_key[make_rate_key(record.category, record.subcategory, record.code)];
  ++tally.categories[record.category];
  ++tally.subcategories[record.subcategory];
  ++tally.statuses[record.status];
  const RateFileRecord texts = to_file_record(record);
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    const RecordColumn& column = RECORD_COLUMNS[i];
    if (column.kind != ColumnKind::text) continue;
    const std::size_t length = (texts.*column.text).size();
    TextFill& fill = tally.fill[i];
    fill.filled += length > 0 ? 1 : 0;
    // In a field of width 5, a text of length 4 counts as filled and full, and one of length 5 as
    // filled and overfull; no text is both full and overfull.
    fill.full += length + 1 == column.field.width ? 1 : 0;
    fill.overfull += length == column.field.width ? 1 : 0;
  }
}

std::string counts_text(const std::map<std::int32_t, std::int64_t>& counts) {
  std::string text;
  for (const auto& [value, n] : counts) {
    text += (text.empty() ? "" : ", ") + std::to_string(value) + ": " + std::to_string(n);
  }
  return text;
}

// JSON names must be strings, so the values are quoted: value 1 in three records and value 2 in
// one give {"1":3,"2":1}. An empty map gives {}.
std::string counts_json(const std::map<std::int32_t, std::int64_t>& counts) {
  std::string text = "{";
  for (const auto& [value, n] : counts) {
    if (text.size() > 1) text += ',';
    text += "\"" + std::to_string(value) + "\":" + std::to_string(n);
  }
  return text + "}";
}

// What the counts come to once every record is in: the file's size and
// the keys in classes by their records.
struct FileCounts {
  std::string name;  // for messages: the path, or <stdin>
  std::string tag;
  std::string unit;
  Tally tally;
  std::size_t fragment = 0;
  std::int64_t size = 0;
  std::array<std::int64_t, KEY_CLASSES.size()> classes{};
  std::uint32_t most = 0;  // records under one key, at most
};

FileCounts count_file(const StatsOptions& options) {
  RateFileReader reader(options.input);
  const unsigned char* header = reader.header();
  // fail must not return, as the header is read through this pointer right after. A file with a
  // header and no records passes and yields zero counts.
  if (header == nullptr) {
    fail(Status::in_file(reader.name(),
                         "the file ends before its 8-byte header (a load returns 0)"));
  }
  FileCounts counts;
  counts.name = reader.name();
  // Both texts are copied out before the first next_record, so nothing here uses the header
  // pointer once the reader moves on.
  counts.tag = read_fixed_text(header, header_field::dataset_tag);
  counts.unit = read_fixed_text(header, header_field::unit_system);
  while (const unsigned char* bytes = reader.next_record()) tally_record(counts.tally, bytes);
  counts.fragment = reader.fragment_size();
  // Worked out from what was read, which also serves standard input, where there is no path to
  // ask. An 8-byte header, 2 records of 153 bytes and 10 bytes after them give 324.
  counts.size = record_offset(counts.tally.records) + static_cast<std::int64_t>(counts.fragment);
  for (const auto& [key, n] : counts.tally.per_key) {
    ++counts.classes[key_class(n)];
    counts.most = std::max(counts.most, n);
  }
  return counts;
}

// Builds the object piece by piece, so a brace opened in one piece is closed in a later one. All
// seven key classes are written, even those with 0 keys, so the names under keys_with are the same
// for every file.
std::string stats_json(const std::string& file, const FileCounts& c) {
  std::string out = "{\"file\":" + json_quoted(file) + ",\"bytes\":" + std::to_string(c.size) +
                    ",\"fragment_bytes\":" + std::to_string(c.fragment) +
                    ",\"dataset_tag\":" + json_quoted(c.tag) +
                    ",\"unit_system\":" + json_quoted(c.unit) +
                    ",\"records\":" + std::to_string(c.tally.records) +
                    ",\"keys\":" + std::to_string(c.tally.per_key.size()) +
                    R"(,"records_per_key":{"max":)" + std::to_string(c.most) + R"(,"keys_with":{)";
  for (std::size_t k = 0; k < c.classes.size(); ++k) {
    out += (k == 0 ? "\"" : ",\"") + std::string(KEY_CLASSES[k]) +
           "\":" + std::to_string(c.classes[k]);
  }
  out += "}},\"categories\":" + counts_json(c.tally.categories) +
         ",\"subcategories\":" + counts_json(c.tally.subcategories) +
         ",\"statuses\":" + counts_json(c.tally.statuses) + ",\"texts\":{";
  // The loop index cannot tell the first entry written, since columns that are not text are
  // skipped.
  bool first = true;
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    const RecordColumn& column = RECORD_COLUMNS[i];
    if (column.kind != ColumnKind::text) continue;
    const TextFill& f = c.tally.fill[i];
    out += std::string(first ? "\"" : ",\"") + std::string(column.name) + R"(":{"width":)" +
           std::to_string(column.field.width) + ",\"filled\":" + std::to_string(f.filled) +
           ",\"full\":" + std::to_string(f.full) +
           ",\"without_nul\":" + std::to_string(f.overfull) + "}";
    first = false;
  }
  return out + "}}\n";
}

std::string stats_text(const std::string& file, const FileCounts& c) {
  std::string out;
  const auto line = [&](const std::string& what, const std::string& text) {
    out += file + ": " + what + ": " + text + "\n";
  };
  line("file", std::to_string(c.size) + " bytes: header, " + std::to_string(c.tally.records) +
                   " records of 153 bytes" +
                   (c.fragment > 0 ? ", " + std::to_string(c.fragment) + " bytes after them" : ""));
  line("header", "dataset_tag " + json_quoted(c.tag) + ", unit_system " + json_quoted(c.unit));
  line("records", std::to_string(c.tally.records) + " in " +
                      std::to_string(c.tally.per_key.size()) + " keys, at most " +
                      std::to_string(c.most) + " under one key");
  std::string per_key;
  for (std::size_t k = 0; k < c.classes.size(); ++k) {
    // Unlike in the JSON and the page, classes without keys are left out: 3 keys with one record
    // and 2 with seven read "3 with 1, 2 with 5-9".
    if (c.classes[k] == 0) continue;
    per_key +=
        (per_key.empty() ? "" : ", ") + std::to_string(c.classes[k]) + " with " + KEY_CLASSES[k];
  }
  line("keys by records", per_key.empty() ? "none" : per_key);
  line("categories (records)", counts_text(c.tally.categories));
  line("subcategories (records)", counts_text(c.tally.subcategories));
  line("statuses (records)", counts_text(c.tally.statuses));
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    const RecordColumn& column = RECORD_COLUMNS[i];
    if (column.kind != ColumnKind::text) continue;
    const TextFill& f = c.tally.fill[i];
    line("text " + std::string(column.name),
         std::to_string(f.filled) + " not empty, " + std::to_string(f.full) +
             " of the longest length (" + std::to_string(column.field.width - 1) + "), " +
             std::to_string(f.overfull) + " filling the field without a NUL");
  }
  return out;
}

// One figure a row, each row named by data-group: a count of records per
// value (category, subcategory, status) or of keys per class.
void counts_table(std::string& out, const char* id, const char* what,
                  const std::map<std::int32_t, std::int64_t>& counts) {
  // id and what go in as they stand, so they have to be literals free of markup characters.
  // append_html_row_start supplies the row's name cell and leaves the row open; the caller adds
  // the other cells and closes it.
  out += R"(<table id=")";
  out += id;
  out += R"("><thead><tr><th class="name">)";
  out += what;
  out += "</th><th>Records</th></tr></thead><tbody>\n";
  for (const auto& [value, n] : counts) {
    append_html_row_start(out, std::to_string(value));
    append_html_cell(out, "records", std::to_string(n));
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

// The figures of stats_json as one self-contained page, in tables whose
// cells carry the JSON's names.
std::string stats_html(const std::string& file, const FileCounts& c) {
  std::string out;
  append_html_page_start(out, "Rate file: " + visible_text(file));
  // This table has no name column, so its single row is opened by hand instead of by
  // append_html_row_start. The seven cells have to follow the order of the seven headings.
  out +=
      "<h2>File</h2>\n<table id=\"file\"><thead><tr><th>Bytes</th><th>Bytes after the "
      "records</th><th class=\"name\">dataset_tag</th><th class=\"name\">unit_system</th>"
      "<th>Records</th><th>Keys</th><th>Most records under one key</th></tr></thead><tbody>\n"
      "<tr data-group=\"file\">";
  append_html_cell(out, "bytes", std::to_string(c.size));
  append_html_cell(out, "fragment_bytes", std::to_string(c.fragment));
  append_html_cell(out, "dataset_tag", visible_text(c.tag));
  append_html_cell(out, "unit_system", visible_text(c.unit));
  append_html_cell(out, "records", std::to_string(c.tally.records));
  append_html_cell(out, "keys", std::to_string(c.tally.per_key.size()));
  append_html_cell(out, "max", std::to_string(c.most));
  out +=
      "</tr>\n</tbody></table>\n<h2>Keys by their records</h2>\n<table id=\"keys_with\">"
      "<thead><tr><th class=\"name\">Records</th><th>Keys</th></tr></thead><tbody>\n";
  for (std::size_t k = 0; k < c.classes.size(); ++k) {
    append_html_row_start(out, KEY_CLASSES[k]);
    append_html_cell(out, "keys", std::to_string(c.classes[k]));
    out += "</tr>\n";
  }
  out += "</tbody></table>\n<h2>Categories</h2>\n";
  counts_table(out, "categories", "Category", c.tally.categories);
  out += "<h2>Subcategories</h2>\n";
  counts_table(out, "subcategories", "Subcategory", c.tally.subcategories);
  out += "<h2>Statuses</h2>\n";
  counts_table(out, "statuses", "Status", c.tally.statuses);
  out +=
      "<h2>Text fields</h2>\n<table id=\"texts\"><thead><tr><th class=\"name\">Field</th>"
      "<th>Width</th><th>Not empty</th><th>Longest length</th><th>Without a NUL</th></tr>"
      "</thead><tbody>\n";
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    const RecordColumn& column = RECORD_COLUMNS[i];
    if (column.kind != ColumnKind::text) continue;
    const TextFill& f = c.tally.fill[i];
    append_html_row_start(out, column.name);
    append_html_cell(out, "width", std::to_string(column.field.width));
    append_html_cell(out, "filled", std::to_string(f.filled));
    append_html_cell(out, "full", std::to_string(f.full));
    append_html_cell(out, "without_nul", std::to_string(f.overfull));
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
  append_html_page_end(out);
  return out;
}

}  // namespace

// The check of output against input comes first, then the whole count, and only then is the output
// made, so an input that fails in count_file ends the run before there is an OutputBuffer. html
// wins when json is set too. The only value returned is 0; a failure has to leave another way, as
// through fail.
int run_stats(const StatsOptions& options) {
  refuse_output_over_input(options.output, options.input, "stats");
  const FileCounts counts = count_file(options);
  OutputBuffer output(options.output);
  output.text() = options.html   ? stats_html(counts.name, counts)
                  : options.json ? stats_json(counts.name, counts)
                                 : stats_text(counts.name, counts);
  output.finish();
  return 0;
}

}  // namespace unitrate::tool
