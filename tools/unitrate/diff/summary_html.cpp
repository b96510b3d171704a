/*
 * Appends one complete HTML page to a string, in reading order: the header changes if there are
 * some, a table of answer counts, a table and box plots for each of two values, and the largest
 * relative changes. The figures come ready from an AnswerSummary, which is only read here. The
 * small helpers each append a piece to the same string, so the order of calls is the order on the
 * page, and an element opened by one call must be closed before its parent is. The plots share
 * their scale with axis_ticks, so that ticks and data line up.
 */
#include "diff/summary_html.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "diff/chart_axis.h"
#include "diff/summary_report.h"
#include "explain/visible_text.h"
#include "formats/html_page.h"
#include "formats/number_text.h"

namespace unitrate::tool {

namespace {

// Appends <tag name="value" ...> (or <tag .../> when `empty`), each value
// escaped; an attribute of an empty value is left out.
using Attributes = std::initializer_list<std::pair<std::string_view, std::string>>;
// Writes the opening tag only: unless `empty` is set, the caller appends the content and the
// closing tag. Only attribute values are escaped, so tag and attribute names must be plain
// literals.
void tag(std::string& out, std::string_view name, Attributes attributes, bool empty = false) {
  out += '<';
  out += name;
  for (const auto& [attribute, value] : attributes) {
    if (value.empty()) continue;
    out += ' ';
    out += attribute;
    out += "=\"";
    out += html_escaped(value);
    out += '"';
  }
  out += empty ? "/>" : ">";
}

// The key (12, 3) becomes "12 / 3", and a key without a second number just "12". The same text
// labels the table rows and the plot rows, which ties them together through data-group.
std::string group_label(const std::pair<std::int32_t, std::optional<std::int32_t>>& key) {
  std::string label = std::to_string(key.first);
  if (key.second) label += " / " + std::to_string(*key.second);
  return label;
}

void cell(std::string& out, const char* field, std::int64_t n) {
  append_html_cell(out, field, std::to_string(n));
}

void cell(std::string& out, const char* field, const std::string& text) {
  append_html_cell(out, field, text);
}

void answers_row(std::string& out, const std::string& group, bool all, const GroupSummary& g) {
  // A group's row passes an empty class, which tag() leaves out; only the totals row gets
  // class="all".
  tag(out, "tr", {{"class", all ? "all" : ""}, {"data-group", group}});
  tag(out, "td", {{"class", "name"}});
  out += html_escaped(group) + "</td>";
  cell(out, "added", g.added);
  cell(out, "removed", g.removed);
  cell(out, "changed", g.changed);
  cell(out, "newly_deleted", g.newly_deleted);
  out += "</tr>\n";
}

void value_row(std::string& out, const std::string& group, bool all, const ValueChanges& v) {
  tag(out, "tr", {{"class", all ? "all" : ""}, {"data-group", group}});
  tag(out, "td", {{"class", "name"}});
  out += html_escaped(group) + "</td>";
  cell(out, "rises", v.rises);
  cell(out, "falls", v.falls);
  cell(out, "unchanged", v.unchanged);
  cell(out, "from_zero", v.from_zero);
  cell(out, "appeared", v.appeared);
  cell(out, "vanished", v.vanished);
  cell(out, "not_finite", v.not_finite);
  // Without a spread there is no median, least or greatest change to show, so the three cells get
  // a dash rather than a 0 that would read as a real change.
  const auto s = spread_of(v.percents);
  cell(out, "median", s ? percent_words(s->median) : std::string("–"));
  cell(out, "min", s ? percent_words(s->min) : std::string("–"));
  cell(out, "max", s ? percent_words(s->max) : std::string("–"));
  out += "</tr>\n";
}

std::string coordinate(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

// One box plot per group of the relative changes of one value.
void append_box_plots(std::string& out, const AnswerSummary& summary, std::size_t value) {
  std::vector<std::pair<std::string, const ValueChanges*>> rows;
  // Both ends start at 0 so that the axis always contains it, as axis_ticks requires, even where
  // all changes are rises or all are falls. Taking front() and back() as the extremes relies on
  // `percents` being in ascending order.
  double lo = 0;
  double hi = 0;
  for (const auto& [key, group] : summary.groups) {
    const ValueChanges& v = group.values[value];
    // A group without relative changes gets no row; the quartiles below are read without a check
    // and depend on this.
    if (v.percents.empty()) continue;
    // The row points into `summary` rather than copying the changes, which may be many.
    rows.emplace_back(group_label(key), &v);
    lo = std::min(lo, v.percents.front());
    hi = std::max(hi, v.percents.back());
  }
  if (rows.empty()) {
    out += "<p>No relative changes of value" + std::to_string(value + 1) + ".</p>\n";
    return;
  }
  constexpr double LEFT = 110;
  constexpr double RIGHT = 700;
  constexpr double ROW = 30;
  const double top = 10;
  // The 40 units below the rows hold the axis line and its labels: three rows give a height of
  // 140, with the axis at 105 and the label baselines at 123.
  const double height = top + ROW * static_cast<double>(rows.size()) + 40;
  // The floor keeps x_of from dividing by zero when every change is 0; all points then fall on
  // LEFT.
  const double span = std::max(scaled_percent(hi) - scaled_percent(lo), 1e-9);
  // The same mapping as in axis_ticks, shifted by LEFT. With lo = -9 and hi = 99 the scaled ends
  // are -1 and 2, so 0 lies a third of the way along, at 110 + 590 / 3 = 306.7.
  const auto x_of = [&](double percent) {
    return LEFT + (scaled_percent(percent) - scaled_percent(lo)) / span * (RIGHT - LEFT);
  };
  const double axis_y = top + ROW * static_cast<double>(rows.size()) + 5;
  tag(out, "svg",
      {{"viewBox", "0 0 720 " + coordinate(height)},
       {"role", "img"},
       {"aria-label", "Relative changes of value" + std::to_string(value + 1) + " per group"}});
  tag(out, "line",
      {{"class", "axis"},
       {"x1", coordinate(LEFT)},
       {"x2", coordinate(RIGHT)},
       {"y1", coordinate(axis_y)},
       {"y2", coordinate(axis_y)}},
      true);
  // The width must be the one x_of spreads the axis over, or the gaps that axis_ticks keeps
  // between labels would not hold in the drawing.
  for (const double tick : axis_ticks(lo, hi, RIGHT - LEFT)) {
    const std::string x = coordinate(x_of(tick));
    // The exact comparison works because axis_ticks offers a literal 0 first.
    tag(out, "line",
        {{"class", tick == 0 ? "zero" : "axis"},
         {"x1", x},
         {"x2", x},
         {"y1", coordinate(top)},
         {"y2", coordinate(axis_y + 4)}},
        true);
    tag(out, "text", {{"x", x}, {"y", coordinate(axis_y + 18)}, {"text-anchor", "middle"}});
    out += percent_words(tick) + "</text>\n";
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<double>& p = rows[r].second->percents;
    const Spread s = *spread_of(p);
    const double iqr = s.q3 - s.q1;
    // The whiskers end at actual changes, not at the limits themselves. With quartiles 2 and 6 the
    // limits are -4 and 12: a change of 12 is still within, one of 13 is an outlier. Both searches
    // need ascending order, and the step back by one needs some change at or below the upper
    // limit.
    const auto first_in = std::lower_bound(p.begin(), p.end(), s.q1 - 1.5 * iqr);
    const auto last_in = std::upper_bound(p.begin(), p.end(), s.q3 + 1.5 * iqr) - 1;
    const double y = top + ROW * static_cast<double>(r);
    const std::string mid = coordinate(y + ROW / 2);
    tag(out, "g", {{"data-group", rows[r].first}});
    tag(out, "text",
        {{"x", coordinate(LEFT - 8)}, {"y", coordinate(y + ROW / 2 + 4)}, {"text-anchor", "end"}});
    out += html_escaped(rows[r].first) + "</text>";
    tag(out, "line",
        {{"class", "whisker"},
         {"x1", coordinate(x_of(*first_in))},
         {"x2", coordinate(x_of(*last_in))},
         {"y1", mid},
         {"y2", mid}},
        true);
    // At least one unit wide, so that a box whose quartiles coincide can still be seen.
    tag(out, "rect",
        {{"class", "box"},
         {"x", coordinate(x_of(s.q1))},
         {"y", coordinate(y + 6)},
         {"width", coordinate(std::max(x_of(s.q3) - x_of(s.q1), 1.0))},
         {"height", coordinate(ROW - 12)}},
        true);
    tag(out, "line",
        {{"class", "median"},
         {"x1", coordinate(x_of(s.median))},
         {"x2", coordinate(x_of(s.median))},
         {"y1", coordinate(y + 6)},
         {"y2", coordinate(y + ROW - 6)}},
        true);
    // The outliers, at most 200 of each side (the farthest), so that the
    // page stays small on a large update.
    constexpr std::ptrdiff_t MOST = 200;
    // Each circle stays open to hold a title, which gives the exact change that the logarithmic
    // axis shows only roughly.
    const auto mark = [&](auto from, auto to) {
      for (auto it = from; it != to; ++it) {
        tag(out, "circle",
            {{"class", "outlier"}, {"cx", coordinate(x_of(*it))}, {"cy", mid}, {"r", "3"}});
        out += "<title>" + percent_words(*it) + "</title></circle>";
      }
    };
    // In ascending order the farthest low outliers come first and the farthest high ones last, so
    // each side is cut at its inner end: of 500 low outliers the first 200 are drawn. A side
    // without outliers gives an empty range.
    mark(p.begin(), p.begin() + std::min(first_in - p.begin(), MOST));
    mark(p.end() - std::min(p.end() - (last_in + 1), MOST), p.end());
    out += "</g>\n";
  }
  out +=
      "</svg>\n<p>Boxes: quartiles and median; lines: to the farthest change within 1.5 "
      "interquartile ranges; red dots: the changes beyond (outliers). The axis is "
      "logarithmic on both sides of 0.</p>\n";
}

}  // namespace

void append_summary_html(std::string& out, const AnswerSummary& summary,
                         const HtmlReportNames& names) {
  const std::string title =
      "Rate update: " + visible_text(names.before) + " \u2192 " + visible_text(names.after);
  append_html_page_start(out, title);
  out +=
      "<p class=\"files\">What a host sees differently when the new file replaces the old "
      "one, per category.</p>\n";
  if (!names.header_changes.empty()) {
    out += "<h2>Header</h2>\n<ul>\n";
    for (const std::string& change : names.header_changes) {
      out += "<li>" + html_escaped(change) + "</li>\n";
    }
    out += "</ul>\n";
  }
  out +=
      "<h2>Answers</h2>\n<table id=\"answers\"><thead><tr><th class=\"name\">Category"
      "</th><th>Added</th><th>Removed</th><th>Changed</th><th>Newly deleted</th></tr>"
      "</thead><tbody>\n";
  for (const auto& [key, group] : summary.groups) {
    answers_row(out, group_label(key), false, group);
  }
  // The totals are taken from the summary's own `all`, not added up from the rows above.
  answers_row(out, "all", true, summary.all);
  out += "</tbody></table>\n";
  // Values are numbered from 0 in the arrays and from 1 on the page.
  for (std::size_t value = 0; value < 2; ++value) {
    const std::string name = "value" + std::to_string(value + 1);
    out += "<h2>" + name + "</h2>\n";
    // The widest table of the page: should its figures not fit the text's
    // column, it scrolls within it rather than run past it.
    out += "<div class=\"wide\">";
    tag(out, "table", {{"id", name}});
    out +=
        "<thead><tr><th class=\"name\">Category</th><th>Rises</th><th>Falls</th>"
        "<th>Unchanged</th><th>From 0</th><th>Appeared</th><th>Vanished</th>"
        "<th>Not finite</th><th>Median</th><th>Min</th><th>Max</th></tr></thead><tbody>\n";
    for (const auto& [key, group] : summary.groups) {
      value_row(out, group_label(key), false, group.values[value]);
    }
    value_row(out, "all", true, summary.all.values[value]);
    out += "</tbody></table></div>\n";
    append_box_plots(out, summary, value);
  }
  out += "<h2>Largest relative changes</h2>\n";
  if (summary.top.empty()) {
    out += "<p>None.</p>\n";
  } else {
    out +=
        "<table id=\"top\"><thead><tr><th>Change</th><th>Value</th><th>Old</th><th>New</th>"
        "<th>Category</th><th>Code</th><th>Subcategory</th><th class=\"name\">Selectors</th>"
        "</tr></thead><tbody>\n";
    for (const TopChange& top : summary.top) {
      const AnswerChange& c = top.change;
      std::string selectors;
      for (const std::string& s : c.selectors) {
        // The space goes in only once there is text before it, so the list has no leading blank.
        // Escaping waits until the whole list is joined.
        selectors += (selectors.empty() ? "" : " ") + visible_text(s);
      }
      out += "<tr>";
      cell(out, "percent", percent_words(top.percent));
      cell(out, "value", "value" + std::to_string(top.value));
      cell(out, "old", format_value(top.before));
      cell(out, "new", format_value(top.after));
      cell(out, "category", c.category);
      cell(out, "code", c.code);
      cell(out, "subcategory", c.subcategory);
      // Written by hand rather than through cell(), as this cell needs a class besides its field
      // name.
      tag(out, "td", {{"class", "name"}, {"data-field", "selectors"}});
      out += html_escaped(selectors) + "</td>";
      out += "</tr>\n";
    }
    out += "</tbody></table>\n";
  }
  append_html_page_end(out);
}

}  // namespace unitrate::tool
