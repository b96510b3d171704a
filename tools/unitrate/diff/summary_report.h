#pragma once

#include <string>
#include <string_view>

#include "diff/answer_summary.h"

namespace unitrate::tool {

// diff --summary's report of an AnswerSummary.
//
// Text: a line per group, "category 12: 1 added, 0 removed, 2 changed, 0
// newly deleted", then a line per value with its counts and the spread of
// its relative changes; a line "all: ..." with the same for every group;
// then the largest relative changes, one a line.
void append_summary_text(std::string& out, const AnswerSummary& summary);

// CSV: a header row, then a row per group and a last row "all" (category
// "all", subcategory empty): the counts and, per value, its counts and the
// spread (empty without relative changes). The largest changes are in the
// text and JSON forms only.
void append_summary_csv(std::string& out, const AnswerSummary& summary);

// JSON: one object {"header":HEADER,"groups":[...],"all":{...},"top":[...]}
// on one line; `header` is the JSON array of the header's changes.
void append_summary_json(std::string& out, const AnswerSummary& summary, std::string_view header);

// A relative change as people read it, in every form of the report: "+66.67%".
std::string percent_words(double percent);

}  // namespace unitrate::tool
