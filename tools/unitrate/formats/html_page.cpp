/*
 * Builds a page by appending pieces to one string, in the order the caller makes the calls: start,
 * content, end. Nothing checks that order or the nesting, so a table or row opened in between has
 * to be closed by the caller. Text arguments pass through html_escaped on their way into an
 * element or attribute, while the markup and style sheet go in as they stand.
 */
#include "formats/html_page.h"

namespace unitrate::tool {

namespace {

// Goes into the style element unescaped, so it must not hold a closing style tag; the raw string
// itself ends at the first closing parenthesis followed by a double quote.
constexpr const char* STYLE = R"(
body { font: 15px/1.45 system-ui, sans-serif; color: #1b1b1b; margin: 2em auto; max-width: 62em; padding: 0 1em; }
h1 { font-size: 1.45em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.8em; border-bottom: 1px solid #ccc; }
p.files { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: 0.6em 0; font-variant-numeric: tabular-nums; }
th, td { padding: 0.2em 0.5em; border-bottom: 1px solid #e3e3e3; text-align: right; }
th { background: #f3f3f3; }
td.name, th.name { text-align: left; }
tr.all td { font-weight: 600; border-top: 2px solid #999; }
div.wide { overflow-x: auto; }
svg { max-width: 100%; height: auto; }
svg text { font: 12px system-ui, sans-serif; fill: #333; }
.box { fill: #cfe0f3; stroke: #2f5d8a; }
.median { stroke: #10304f; stroke-width: 2.5; }
.whisker { stroke: #2f5d8a; }
.outlier { fill: #c62828; }
.axis { stroke: #999; }
.zero { stroke: #555; stroke-dasharray: 3 3; }
@media print { body { margin: 0; max-width: none; font-size: 11pt; } h2 { break-after: avoid; } table, svg { break-inside: avoid; } div.wide { overflow-x: visible; } }
)";

}  // namespace

// Each input byte is replaced on its own, so the ampersand of a reference just written is not
// escaped again. Quotes are covered because results also go inside quoted attributes.
std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void append_html_page_start(std::string& out, std::string_view title) {
  const std::string escaped = html_escaped(title);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  out += escaped;
  out += "</title>\n<style>";
  out += STYLE;
  out += "</style>\n</head>\n<body>\n<h1>";
  out += escaped;
  out += "</h1>\n";
}

void append_html_page_end(std::string& out) { out += "</body>\n</html>\n"; }

void append_html_cell(std::string& out, std::string_view field, std::string_view text) {
  out += "<td data-field=\"";
  out += html_escaped(field);
  out += "\">";
  out += html_escaped(text);
  out += "</td>";
}

// Leaves the row open: further cells follow through append_html_cell, and the caller writes the
// closing tr tag.
void append_html_row_start(std::string& out, std::string_view group) {
  const std::string escaped = html_escaped(group);
  out += R"(<tr data-group=")";
  out += escaped;
  out += R"("><td class="name">)";
  out += escaped;
  out += "</td>";
}

}  // namespace unitrate::tool
