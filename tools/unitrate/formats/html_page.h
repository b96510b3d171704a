#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// What every HTML page of the tool shares: one self-contained document
// (inline style sheet, nothing fetched) that reads well on a screen and
// printed, and the escaping of every text put into it.

// The text with &, <, >, " and ' as HTML character references.
std::string html_escaped(std::string_view text);

// <!DOCTYPE html> up to the page's <h1>, with the shared style sheet;
// `title` is plain text, escaped here.
void append_html_page_start(std::string& out, std::string_view title);

void append_html_page_end(std::string& out);

// A table cell that holds one figure, named by its data-field attribute so
// that a test can read the page's figures back.
void append_html_cell(std::string& out, std::string_view field, std::string_view text);

// <tr data-group="GROUP"> and a first cell that shows GROUP: a table row
// that a test finds by its group.
void append_html_row_start(std::string& out, std::string_view group);

}  // namespace unitrate::tool
