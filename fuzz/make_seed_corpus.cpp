// Writes the fuzzers' seed corpus, made with the library's writer:
//   make_seed_corpus DIR   ->  DIR/load/* and DIR/lookup/*
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "ratefile/rate_file_writer.h"
#include "sample_rate_files.h"

using namespace unitrate;
using namespace unitrate::fuzz;

namespace {

// The order matters to main, which names seeds by position and uses the first entry and the last
// as second loads. The plain call must therefore stay first and a scan last.
std::vector<LoadCall> call_variants() {
  std::vector<LoadCall> calls;
  LoadCall plain;  // the file's own tag, agreeing metric, no mode
  calls.push_back(plain);
  LoadCall blanks = plain;
  blanks.tag = " \t";
  calls.push_back(blanks);
  LoadCall mismatch = plain;
  // Wrapped around a header tag such as SMP this gives XSMPX, which the loader must refuse, while
  // the blanks above are trimmed away and match.
  mismatch.tag = "X";
  calls.push_back(mismatch);
  LoadCall as_is = plain;
  as_is.wrap_header_tag = false;
  as_is.tag = "TAG";
  calls.push_back(as_is);
  // One of these two disagrees with the file's unit system whichever it is, so each file gets both
  // an accepted and a refused metric.
  for (const LoadCall::Metric metric : {LoadCall::Metric::zero, LoadCall::Metric::one}) {
    LoadCall c = plain;
    c.metric = metric;
    calls.push_back(c);
  }
  LoadCall raw_metric = plain;
  raw_metric.metric = LoadCall::Metric::raw;
  // 2 is neither of the accepted metrics, so the load is refused for metric and other files alike.
  raw_metric.raw_metric = 2;
  calls.push_back(raw_metric);
  // Mode one fails a load when category 0 is missing, and mode two when category 0 is the only
  // one.
  for (const LoadCall::Mode mode : {LoadCall::Mode::one, LoadCall::Mode::two}) {
    LoadCall c = plain;
    c.mode = mode;
    calls.push_back(c);
  }
  LoadCall raw_mode = plain;
  raw_mode.mode = LoadCall::Mode::raw;
  // A mode other than one or two is stored but adds no test on the categories.
  raw_mode.raw_mode = 5;
  calls.push_back(raw_mode);
  LoadCall scan = plain;
  scan.scan = LoadCall::Scan::on;
  calls.push_back(scan);
  LoadCall scan_mode = scan;
  scan_mode.mode = LoadCall::Mode::one;
  calls.push_back(scan_mode);
  return calls;
}

// The first failed write ends the run with status 1, so a partly written corpus is not reported as
// success.
void write_seed(const std::filesystem::path& path, const std::string& bytes) {
  if (!write_file(path.string(), bytes)) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path load_dir = fs::path(argv[1]) / "load";
  const fs::path lookup_dir = fs::path(argv[1]) / "lookup";
  fs::create_directories(load_dir);
  fs::create_directories(lookup_dir);

  int n = 0;
  const std::vector<LoadCall> calls = call_variants();
  for (const SampleFile& file : sample_files()) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      LoadCase c;
      c.calls = {calls[i]};
      c.file = file.bytes;
      write_seed(load_dir / (file.name + "-" + std::to_string(i)), encode_load_case(c));
      ++n;
    }
    // A second load appends to the first, or scans after it.
    for (const std::size_t second : {std::size_t{0}, calls.size() - 1}) {
      // With the twelve variants above, the names end in -twice-0 and -twice-11. The first files
      // each record a second time; the other gathers categories without adding records.
      LoadCase twice;
      twice.calls = {calls[0], calls[second]};
      twice.file = file.bytes;
      write_seed(load_dir / (file.name + "-twice-" + std::to_string(second)),
                 encode_load_case(twice));
      ++n;
    }
  }
  LoadCase missing;
  // The case carries no file bytes, so the seed ends after its one call.
  missing.file_exists = false;
  missing.calls = {calls[0]};
  write_seed(load_dir / "missing", encode_load_case(missing));
  ++n;

  int m = 0;
  for (const RateFileRecord& r : sample_records()) {
    LookupQuery q;
    q.category = r.category;
    q.code = r.code;
    q.subcategory = r.subcategory;
    q.selectors[0] = r.selector1;
    q.selectors[1] = r.selector2;
    q.selectors[2] = r.selector3;
    q.selectors[3] = r.selector4;
    write_seed(lookup_dir / ("record-" + std::to_string(m++)), encode_lookup_query(q));
    // The added blanks are trimmed in the lookup, so both seeds should find the same record. The
    // counter advances per seed: record 3 gives record-6 and record-7.
    q.selectors[0] = " " + q.selectors[0] + "\t";
    write_seed(lookup_dir / ("record-" + std::to_string(m++)), encode_lookup_query(q));
  }
  std::printf("%d load seeds, %d lookup seeds in %s\n", n, m, argv[1]);
  return 0;
}
