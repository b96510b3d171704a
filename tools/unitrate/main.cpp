// unitrate: builds, inspects, checks and queries rate files.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/build_command.h"
#include "commands/check_command.h"
#include "commands/dump_command.h"
#include "commands/get_command.h"
#include "commands/query_command.h"
#include "commands/stats_command.h"
#include "tool_error.h"

namespace {

using unitrate::tool::TableFormat;

TableFormat format_named(const std::string& name) {
  return name == "json" ? TableFormat::json : TableFormat::csv;
}

constexpr const char* TABLE_NOTES = R"(Tables:
  CSV (RFC 4180) with a header row naming the columns, in any order:
  category, subcategory, code (required integers), label1, label2,
  selector1..selector4, result_text, result_code (texts, empty when
  missing), value1, value2 (reals, absent when missing or blank), and
  status (written by dump, ignored by build). Lines starting with '#'
  before the header row are comments.
  JSON Lines: one object per line with the same keys; texts are strings,
  integers and reals numbers, an absent value is null. A first line with
  dataset_tag and unit_system is the header dump writes; build ignores it.
  Texts are trimmed of spaces and tabs and must fit their field with its
  NUL (label1/label2 24 bytes, selector1 3, selector2 28, selector3 5,
  selector4 8, result_text 28, result_code 5).
  Reals: a decimal number, or inf, -inf, nan (0x7fc00000) and
  nan:0xXXXXXXXX for any other NaN bit pattern (strings in JSON).
  Bytes that are not UTF-8 in a text appear in JSON as \udc80..\udcff
  (byte 0xNN as \udcNN), the "surrogateescape" convention; build reads
  them back as the same bytes. CSV keeps all bytes as they are.)";

int run(int argc, char** argv) {
  CLI::App app{"unitrate: build, inspect, check and query rate files (UCE.DAT)", "unitrate"};
  app.set_version_flag("--version", std::string("unitrate ") + UNITRATE_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Run 'unitrate COMMAND --help' for a command's options.\n"
      "Exit status: 0 success; 1 check found warnings only, or get found nothing;\n"
      "2 an error (messages on standard error, one line each).");

  unitrate::tool::BuildOptions build;
  CLI::App* build_app =
      app.add_subcommand("build", "Write a rate file from a CSV or JSON Lines table");
  build_app
      ->add_option("table", build.input, "The table: CSV, or JSON Lines (.jsonl/.ndjson/.json)")
      ->required();
  build_app->add_option("-o,--output", build.output, "The rate file to write (replaced whole)")
      ->required();
  build_app->add_option("--tag", build.tag, "The header's dataset tag (up to 3 bytes)")->required();
  build_app
      ->add_option("--units", build.units,
                   "The header's unit system: MET for metric, or another text (up to 3 "
                   "bytes, may be empty)")
      ->capture_default_str();
  std::string build_format;
  build_app->add_option("--format", build_format, "csv or json (default: by the table's name)")
      ->check(CLI::IsMember({"csv", "json"}));
  build_app->footer(TABLE_NOTES);

  unitrate::tool::DumpOptions dump;
  CLI::App* dump_app = app.add_subcommand(
      "dump", "Print a rate file's header and records as the library reads them");
  dump_app->add_option("file", dump.input, "The rate file")->required();
  std::string dump_format = "csv";
  dump_app->add_option("--format", dump_format, "csv or json (JSON Lines)")
      ->check(CLI::IsMember({"csv", "json"}))
      ->capture_default_str();
  const auto add_any_of = [&](const std::string& name, auto& values, const std::string& what) {
    dump_app->add_option(name, values, "Only records whose " + what + " (repeat for any of)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  add_any_of("--category", dump.filter.categories, "category is this");
  add_any_of("--code", dump.filter.codes, "code is this");
  add_any_of("--subcategory", dump.filter.subcategories, "subcategory is this");
  for (std::size_t i = 0; i < dump.filter.selectors.size(); ++i) {
    add_any_of("--selector" + std::to_string(i + 1), dump.filter.selectors[i],
               "selector" + std::to_string(i + 1) + " is this text, trimmed");
  }
  add_any_of("--status", dump.filter.statuses, "status is this (-1 for a deletion marker)");
  dump_app->add_option("--grep", dump.filter.pattern,
                       "Only records with a text that this regular expression (RE2) matches a "
                       "part of");
  dump_app->footer(TABLE_NOTES);

  unitrate::tool::CheckOptions check;
  CLI::App* check_app = app.add_subcommand(
      "check", "Validate a rate file and explain what the library will do with it");
  check_app->add_option("file", check.input, "The rate file")->required();
  check_app->add_option("--tag", check.tag, "The tag a load would expect");
  check_app->add_option("--metric", check.metric, "The metric argument a load would pass")
      ->check(CLI::Range(0, 1));
  check_app->footer("Exit status: 0 a clean file, 1 warnings only, 2 errors.");

  unitrate::tool::GetOptions get;
  CLI::App* get_app =
      app.add_subcommand("get", "Load UCE.DAT through the shared library and look one record up");
  get_app->add_option("--dir", get.directory, "The directory holding UCE.DAT")
      ->capture_default_str();
  get_app->add_option("--tag", get.tag, "The expected tag")->required();
  get_app->add_option("--metric", get.metric, "1: the file must be metric; 0: it must not")
      ->capture_default_str();
  get_app->add_option("--mode", get.mode, "The load's mode (1 or 2 select a category check)")
      ->capture_default_str();
  get_app->add_option("category", get.category, "Category")->required();
  get_app->add_option("code", get.code, "Code")->required();
  get_app->add_option("subcategory", get.subcategory, "Subcategory")->required();
  for (int i = 0; i < 4; ++i) {
    get_app
        ->add_option("selector" + std::to_string(i + 1), get.selectors[i],
                     "Selector " + std::to_string(i + 1) + " (may be \"\")")
        ->required();
  }
  get_app->add_flag("--explain", get.explain,
                    "Say why the lookup gives what it gives (works it out on a second load)");
  get_app->footer("Exit status: 0 found with results, 1 not found or deleted, 2 the load failed.");

  unitrate::tool::QueryOptions query;
  CLI::App* query_app = app.add_subcommand(
      "query", "Load a rate file once through the shared library and answer a table of lookups");
  query_app->add_option("file", query.rate_file, "The rate file")->required();
  query_app
      ->add_option("queries", query.queries,
                   "The query table: CSV or JSON Lines with the columns category, code, "
                   "subcategory, selector1..selector4 (- or none: standard input)")
      ->capture_default_str();
  query_app->add_option("--tag", query.tag, "The expected tag")->required();
  query_app->add_option("--metric", query.metric, "1: the file must be metric; 0: it must not")
      ->check(CLI::IsMember({0, 1}))
      ->capture_default_str();
  query_app->add_option("--mode", query.mode, "The load's mode (1 or 2 select a category check)")
      ->capture_default_str();
  std::string query_from;
  query_app
      ->add_option("--from", query_from,
                   "The query table's format, csv or json (default: by its name; csv for -)")
      ->check(CLI::IsMember({"csv", "json"}));
  std::string query_format = "csv";
  query_app->add_option("--format", query_format, "The output's format, csv or json (JSON Lines)")
      ->check(CLI::IsMember({"csv", "json"}))
      ->capture_default_str();
  query_app->add_flag("--explain", query.explain,
                      "Add a column saying why each lookup that is not a plain hit gives what it "
                      "gives");
  query_app->footer(
      "Output: the query's columns, result, out_text, out_code, out_value1, out_value2\n"
      "(empty or null where not written; texts as written, padding included).\n"
      "Exit status: 0 every row answered, 1 some rows had errors (reported on standard\n"
      "error and left out), 2 the load failed or the table cannot be read.");

  unitrate::tool::StatsOptions stats;
  CLI::App* stats_app = app.add_subcommand(
      "stats", "Count what a rate file holds: records, keys, categories, statuses, text fill");
  stats_app->add_option("file", stats.input, "The rate file")->required();
  std::string stats_format = "text";
  stats_app->add_option("--format", stats_format, "text (one line a figure) or json (one object)")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "unitrate: %s (see unitrate --help)\n", e.what());
    return 2;
  }

  if (build_app->parsed()) {
    if (!build_format.empty()) build.format = format_named(build_format);
    return unitrate::tool::run_build(build);
  }
  if (dump_app->parsed()) {
    dump.format = format_named(dump_format);
    return unitrate::tool::run_dump(dump);
  }
  if (check_app->parsed()) return unitrate::tool::run_check(check);
  if (stats_app->parsed()) {
    stats.json = stats_format == "json";
    return unitrate::tool::run_stats(stats);
  }
  if (query_app->parsed()) {
    if (!query_from.empty()) query.from = format_named(query_from);
    query.format = format_named(query_format);
    return unitrate::tool::run_query(query);
  }
  return unitrate::tool::run_get(get);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const unitrate::tool::ToolError& e) {
    std::fprintf(stderr, "unitrate: %s\n", e.message.c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "unitrate: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unitrate: %s\n", e.what());
  }
  return 2;
}
