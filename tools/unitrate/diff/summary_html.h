#pragma once

#include <string>
#include <vector>

#include "diff/answer_summary.h"

namespace unitrate::tool {

// diff --summary --format html: one self-contained page (inline CSS and
// SVG, no script, nothing fetched) for a review: the header's changes,
// the answers per group, each value's counts and spread, a box plot per
// group of the relative changes (quartiles, whiskers to the furthest value
// within 1.5 interquartile ranges, outliers beyond them marked), and the
// largest changes. Every figure is also in an element's data-field
// attribute, so that a test can read the page's figures back.
struct HtmlReportNames {
  std::string before;  // the files, as diff names them
  std::string after;
  std::vector<std::string> header_changes;  // one sentence each
};
void append_summary_html(std::string& out, const AnswerSummary& summary,
                         const HtmlReportNames& names);

}  // namespace unitrate::tool
