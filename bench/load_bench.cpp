// Load time and resident memory, one fresh process per load, for three
// ways of getting the same file into memory: reading it into a buffer with
// large read() calls (the floor), the library, and the plain standard
// library store. The kinds take turns, so that all see the same machine,
// in a new order each round: a kind that always ran right after the
// memory-hungry plain store would pay for the memory it leaves to reclaim.
//
//   unitrate_bench_load DIR [REPETITIONS] [--library NAME=PATH ...] [--no-plain]
//
// --library adds another build of the shared library as the kind NAME,
// opened through a private copy (to measure a change to it side by side);
// --no-plain leaves out the plain store (slow and large for big files).
//
// prints, per kind, "load,<kind>,<records>,<file bytes>,<median seconds>,
// <median bytes of resident memory added>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ratefile/rate_file_format.h"
#include "support/library_under_test.h"
#include "support/plain_store.h"
#include "support/synthetic_rates.h"
#include "unitrate.h"

namespace {

using unitrate::bench::BENCH_TAG;

// A field of /proc/self/status in bytes (VmRSS, VmHWM).
long long status_bytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size()) * 1024;
  }
  throw std::runtime_error("no " + prefix + " in /proc/self/status");
}

int read_whole_file() {
  const int fd = ::open(UNITRATE_FILE_NAME, O_RDONLY);
  if (fd < 0) return 0;
  struct stat info;
  ::fstat(fd, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  // Freshly allocated, untouched: the read pays for the page faults.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer.get() + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Keep the buffer until the peak is read.
  static std::unique_ptr<unsigned char[]> kept;
  kept = std::move(buffer);
  return done == size ? 1 : 0;
}

// One load in this process; prints "<seconds> <bytes added>". `path`: the
// library to open for a kind given by --library.
int run_child(const std::string& kind, const char* path) {
  static unitrate::bench::PlainStore plain;
  std::unique_ptr<unitrate::testing::LibraryUnderTest> other;
  if (path != nullptr) other = std::make_unique<unitrate::testing::LibraryUnderTest>(path);
  const long long before = status_bytes("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  int result = 0;
  if (other) {
    result = other->load(BENCH_TAG, 1, 0, 0);
  } else if (kind == "read") {
    result = read_whole_file();
  } else if (kind == "library") {
    result = load_unit_rate_data(BENCH_TAG, 1, 0, 0);
  } else if (kind == "plain") {
    result = unitrate::bench::plain_load(plain, UNITRATE_FILE_NAME, BENCH_TAG, 1, 0, 0);
  }
  const auto stop = std::chrono::steady_clock::now();
  const long long peak = status_bytes("VmHWM");
  if (result != 1) {
    std::fprintf(stderr, "%s: load failed with %d\n", kind.c_str(), result);
    return 1;
  }
  std::printf("%.6f %lld\n", std::chrono::duration<double>(stop - start).count(), peak - before);
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    return run_child(argv[2], argc >= 4 ? argv[3] : nullptr);
  }
  std::vector<std::string> kinds = {"read", "library", "plain"};
  std::vector<std::string> paths = {"", "", ""};
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) {
      const std::string named = argv[++i];
      const std::size_t eq = named.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "--library wants NAME=PATH\n");
        return 2;
      }
      kinds.push_back(named.substr(0, eq));
      // Absolute: the children run in DIR.
      paths.push_back(std::filesystem::absolute(named.substr(eq + 1)).string());
    } else if (arg == "--no-plain") {
      kinds.erase(kinds.begin() + 2);
      paths.erase(paths.begin() + 2);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    std::fprintf(stderr,
                 "usage: unitrate_bench_load DIR [REPETITIONS] [--library NAME=PATH ...] "
                 "[--no-plain]\n");
    return 2;
  }
  const std::string directory = positional[0];
  const int repetitions = positional.size() == 2 ? std::atoi(positional[1].c_str()) : 5;
  if (::chdir(directory.c_str()) != 0) {
    std::perror(directory.c_str());
    return 1;
  }
  struct stat info;
  if (::stat(UNITRATE_FILE_NAME, &info) != 0) {
    std::perror(UNITRATE_FILE_NAME);
    return 1;
  }
  const long long file_bytes = info.st_size;
  const long long records = (file_bytes - static_cast<long long>(unitrate::HEADER_SIZE)) /
                            static_cast<long long>(unitrate::RECORD_SIZE);

  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  self[length] = '\0';

  std::vector<std::vector<double>> seconds(kinds.size()), added(kinds.size());
  std::vector<std::size_t> order(kinds.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::mt19937 shuffler(20240611);
  for (int rep = 0; rep < repetitions; ++rep) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (const std::size_t which : order) {
      std::string command = std::string("'") + self + "' --child " + kinds[which];
      if (!paths[which].empty()) command += " '" + paths[which] + "'";
      std::FILE* child = ::popen(command.c_str(), "r");
      double s = 0;
      long long bytes = 0;
      const bool ok = child != nullptr && std::fscanf(child, "%lf %lld", &s, &bytes) == 2;
      if (child == nullptr || ::pclose(child) != 0 || !ok) {
        std::fprintf(stderr, "load of kind %s failed\n", kinds[which].c_str());
        return 1;
      }
      seconds[which].push_back(s);
      added[which].push_back(static_cast<double>(bytes));
    }
  }
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::printf("load,%s,%lld,%lld,%.6f,%.0f\n", kinds[k].c_str(), records, file_bytes,
                median(seconds[k]), median(added[k]));
  }
  return 0;
}
