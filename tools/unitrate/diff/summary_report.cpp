/*
 * Renders one AnswerSummary as text, CSV or JSON, appending to the caller's string. Each of the
 * three summary functions walks summary.groups in order and then passes summary.all through the
 * same per-group helper, so the total has the same shape as a group. value_counts and
 * VALUE_COUNT_NAMES supply the counts and their labels to all three forms, and spread_of turns a
 * value's percents into quartiles, or into nothing. The text form rounds percentages for reading,
 * while CSV and JSON write them in full.
 */
#include "diff/summary_report.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "explain/visible_text.h"
#include "formats/json_text.h"
#include "formats/number_text.h"

namespace unitrate::tool {

namespace {

// A number for machines: the shortest text that reads back as the double.
std::string number_text(double value) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // to_chars cannot run out of room. It writes no terminating null, which is why the string is
  // built from the pointer range.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

// Labels in the order in which value_counts returns the fields: the two are paired by index alone,
// so a change to one must be made to the other. CSV columns and JSON keys use them as they stand;
// the text form turns the underscore into a space.
constexpr std::string_view VALUE_COUNT_NAMES[] = {"rises",    "falls",    "unchanged", "from_zero",
                                                  "appeared", "vanished", "not_finite"};

std::array<std::int64_t, 7> value_counts(const ValueChanges& v) {
  return {v.rises, v.falls, v.unchanged, v.from_zero, v.appeared, v.vanished, v.not_finite};
}

std::string group_name(const std::pair<std::int32_t, std::optional<std::int32_t>>& key) {
  std::string name = "category " + std::to_string(key.first);
  if (key.second) name += ", subcategory " + std::to_string(*key.second);
  return name;
}

void append_group_text(std::string& out, const std::string& name, const GroupSummary& g) {
  out += name + ": " + std::to_string(g.added) + " added, " + std::to_string(g.removed) +
         " removed, " + std::to_string(g.changed) + " changed, " + std::to_string(g.newly_deleted) +
         " newly deleted\n";
  for (std::size_t i = 0; i < g.values.size(); ++i) {
    const ValueChanges& v = g.values[i];
    out += "  value" + std::to_string(i + 1) + ":";
    const auto counts = value_counts(v);
    for (std::size_t c = 0; c < counts.size(); ++c) {
      std::string word(VALUE_COUNT_NAMES[c]);
      for (char& ch : word) ch = ch == '_' ? ' ' : ch;
      out += (c == 0 ? " " : ", ") + std::to_string(counts[c]) + " " + word;
    }
    // A value without a spread ends its line after the counts, with no placeholder.
    if (const auto s = spread_of(v.percents)) {
      out += "; relative change min " + percent_words(s->min) + ", q1 " + percent_words(s->q1) +
             ", median " + percent_words(s->median) + ", q3 " + percent_words(s->q3) + ", max " +
             percent_words(s->max);
    }
    out += '\n';
  }
}

// Leaves the line open: the caller adds the line break.
void append_selectors_text(std::string& out, const AnswerChange& change) {
  out += "category " + std::to_string(change.category) + ", code " + std::to_string(change.code) +
         ", subcategory " + std::to_string(change.subcategory) + ", selectors";
  for (const std::string& selector : change.selectors) out += " " + visible_text(selector);
}

void append_csv_number(std::string& out, std::int64_t n) {
  out += ',';
  out += std::to_string(n);
}

// Category and subcategory come as text, since the last row has "all" and an empty cell in their
// place. Cells need no quoting, as they hold only numbers, "all" or nothing.
void append_group_csv(std::string& out, const std::string& category, const std::string& subcategory,
                      const GroupSummary& g) {
  out += category + "," + subcategory;
  for (const std::int64_t n : {g.added, g.removed, g.changed, g.newly_deleted}) {
    append_csv_number(out, n);
  }
  for (const ValueChanges& v : g.values) {
    for (const std::int64_t n : value_counts(v)) append_csv_number(out, n);
    const auto s = spread_of(v.percents);
    // The five cells are written even without a spread, as bare commas, so that later columns keep
    // their place. With two values a row has 2 + 4 + 2 * (7 + 5) = 30 cells, as many as the
    // header.
    for (const double Spread::*field :
         {&Spread::min, &Spread::q1, &Spread::median, &Spread::q3, &Spread::max}) {
      out += ',';
      if (s) out += number_text((*s).*field);
    }
  }
  out += '\n';
}

// Writes the members of an object without its braces, so that the caller can put members of its
// own first, as append_summary_json does with category and subcategory.
void append_group_json(std::string& out, const GroupSummary& g) {
  out += "\"added\":" + std::to_string(g.added) + ",\"removed\":" + std::to_string(g.removed) +
         ",\"changed\":" + std::to_string(g.changed) +
         ",\"newly_deleted\":" + std::to_string(g.newly_deleted);
  for (std::size_t i = 0; i < g.values.size(); ++i) {
    const ValueChanges& v = g.values[i];
    out += ",\"value" + std::to_string(i + 1) + "\":{";
    const auto counts = value_counts(v);
    for (std::size_t c = 0; c < counts.size(); ++c) {
      out += (c == 0 ? "\"" : ",\"") + std::string(VALUE_COUNT_NAMES[c]) +
             "\":" + std::to_string(counts[c]);
    }
    out += ",\"relative_change_percent\":";
    // The key is present either way, with null for no spread, so a reader finds the same members
    // in each value.
    if (const auto s = spread_of(v.percents)) {
      out += "{\"min\":" + number_text(s->min) + ",\"q1\":" + number_text(s->q1) +
             ",\"median\":" + number_text(s->median) + ",\"q3\":" + number_text(s->q3) +
             ",\"max\":" + number_text(s->max) + "}";
    } else {
      out += "null";
    }
    out += '}';
  }
}

}  // namespace

std::string percent_words(double percent) {
  char text[64];
  // The plus flag prints the sign of a rise as well: 66.6667 gives "+66.67%" and -50 gives
  // "-50.00%".
  std::snprintf(text, sizeof text, "%+.2f%%", percent);
  return text;
}

void append_summary_text(std::string& out, const AnswerSummary& summary) {
  for (const auto& [key, group] : summary.groups) append_group_text(out, group_name(key), group);
  append_group_text(out, "all", summary.all);
  // Without this return the heading would stand over an empty list.
  if (summary.top.empty()) return;
  out += "largest relative changes:\n";
  for (const TopChange& top : summary.top) {
    out += "  value" + std::to_string(top.value) + " " + percent_words(top.percent) + " (" +
           format_value(top.before) + " -> " + format_value(top.after) + "): ";
    append_selectors_text(out, top.change);
    out += '\n';
  }
}

void append_summary_csv(std::string& out, const AnswerSummary& summary) {
  out += "category,subcategory,added,removed,changed,newly_deleted";
  // Names and order must match what append_group_csv writes: seven counts, then five spread
  // figures per value. The two values are fixed here whereas the rows follow g.values, so a third
  // value would need a third name.
  for (const char* value : {"value1", "value2"}) {
    for (const std::string_view name : VALUE_COUNT_NAMES) {
      out += std::string(",") + value + "_" + std::string(name);
    }
    for (const char* name : {"min", "q1", "median", "q3", "max"}) {
      out += std::string(",") + value + "_change_" + name;
    }
  }
  out += '\n';
  for (const auto& [key, group] : summary.groups) {
    append_group_csv(out, std::to_string(key.first),
                     key.second ? std::to_string(*key.second) : std::string(), group);
  }
  append_group_csv(out, "all", "", summary.all);
}

void append_summary_json(std::string& out, const AnswerSummary& summary, std::string_view header) {
  out += "{\"header\":";
  // Inserted as it comes, neither quoted nor escaped, so it must already be valid JSON.
  out += header;
  out += ",\"groups\":[";
  bool first = true;
  for (const auto& [key, group] : summary.groups) {
    out += first ? "{" : ",{";
    first = false;
    out += "\"category\":" + std::to_string(key.first) +
           ",\"subcategory\":" + (key.second ? std::to_string(*key.second) : std::string("null")) +
           ",";
    append_group_json(out, group);
    out += '}';
  }
  out += "],\"all\":{";
  append_group_json(out, summary.all);
  out += "},\"top\":[";
  // Reset for the second array, whose first element takes no leading comma either.
  first = true;
  for (const TopChange& top : summary.top) {
    out += first ? "{" : ",{";
    first = false;
    const AnswerChange& c = top.change;
    out += "\"category\":" + std::to_string(c.category) + ",\"code\":" + std::to_string(c.code) +
           ",\"subcategory\":" + std::to_string(c.subcategory);
    for (std::size_t i = 0; i < c.selectors.size(); ++i) {
      out += ",\"selector" + std::to_string(i + 1) + "\":";
      append_json_text(out, c.selectors[i]);
    }
    out += R"(,"value":"value)" + std::to_string(top.value) + R"(","old":)" +
           format_value(top.before) + ",\"new\":" + format_value(top.after) +
           ",\"percent\":" + number_text(top.percent) + "}";
  }
  out += "]}\n";
}

}  // namespace unitrate::tool
