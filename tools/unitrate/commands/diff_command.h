#pragma once

#include <cstddef>
#include <string>

namespace unitrate::tool {

enum class DiffFormat { text, csv, json, html };  // html: --summary only

struct DiffOptions {
  std::string before;
  std::string after;
  DiffFormat format = DiffFormat::text;
  bool records = false;         // the files as filed, record by record
  std::string output = "-";     // where the report goes; "-" is standard output
  bool quiet = false;           // the summary line alone, no warnings
  bool summary = false;         // counts and spreads per category instead of the list
  bool by_subcategory = false;  // the summary per category and subcategory
  std::size_t top = 10;         // the summary's largest relative changes
};

// `unitrate diff OLD NEW`: what a host sees differently after NEW replaces
// OLD: the header's texts, and every lookup answer that is added, removed
// or changed (diff/answer_changes.h says which lookups). With
// `records`, the records of each key as filed: inserted, removed, moved.
// Returns 0 for no difference, 1 for differences; a file that cannot be
// read fails (exit status 2), as diff(1) does.
int run_diff(const DiffOptions& options);

}  // namespace unitrate::tool
