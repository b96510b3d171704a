// Lookup speed through the two exported entry points, without Google
// Benchmark, so that it also runs cross-built under Wine: writes a rate
// file of 100,000 records, loads it, and times rounds of 1,000,000
// lookups (hits with padded selectors, and misses) with std::chrono.
// Prints the median ns per lookup of 9 rounds.
//   lookup_timing [DIRECTORY]   (default: the current directory)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "unitrate.h"

#if defined(_WIN32)
#  include <direct.h>
#  define change_directory _chdir
#else
#  include <unistd.h>
#  define change_directory chdir
#endif

namespace {

constexpr int RECORDS = 100000;
constexpr int LOOKUPS = 1000000;
constexpr int ROUNDS = 9;

// Stores the low byte first whatever the host's byte order: 0x3F800000 becomes 00 00 80 3F.
void put_int32(unsigned char* at, std::uint32_t bits) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

bool write_rate_file() {
  // Zero-filled, so text shorter than its field ends in NULs and bytes not set below stay zero.
  std::vector<unsigned char> bytes(8 + std::size_t{153} * RECORDS, 0);
  std::memcpy(bytes.data(), "BEN\0MET\0", 8);
  for (int i = 0; i < RECORDS; ++i) {
    unsigned char* r = bytes.data() + 8 + std::size_t{153} * static_cast<std::size_t>(i);
    put_int32(r + 0, static_cast<std::uint32_t>(i % 50));
    put_int32(r + 29, static_cast<std::uint32_t>(i % 10));
    put_int32(r + 33, static_cast<std::uint32_t>(i));
    std::snprintf(reinterpret_cast<char*>(r + 37), 4, "S%d", i % 7);
    std::snprintf(reinterpret_cast<char*>(r + 66), 29, "grade %d", i % 13);
    std::snprintf(reinterpret_cast<char*>(r + 110), 29, "result %d", i);
    std::memcpy(r + 139, "M3", 2);
    put_int32(r + 145, 0x3F800000U);
    put_int32(r + 149, 0xC479C000U);
  }
  std::FILE* out = std::fopen(UNITRATE_FILE_NAME, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose is called first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only then.
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && change_directory(argv[1]) != 0) return 2;
  if (!write_rate_file() || load_unit_rate_data("BEN", 1, 0, 0) != 1) return 1;
  std::vector<std::string> selector1(7);
  std::vector<std::string> selector2(13);
  // The stored texts carry no padding, so the leading blank here and the trailing tab below make a
  // hit depend on trimming.
  for (int i = 0; i < 7; ++i) selector1[i] = " S" + std::to_string(i);
  for (int i = 0; i < 13; ++i) selector2[i] = "grade " + std::to_string(i) + "\t";
  char text[UNITRATE_TEXT_BUFFER_SIZE];
  char code[UNITRATE_CODE_BUFFER_SIZE];
  float v1 = 0;
  float v2 = 0;
  std::vector<double> ns;
  long long checksum = 0;
  // A fixed start, carried on from round to round: every run repeats the same queries, while the
  // rounds differ.
  std::uint32_t x = 12345;
  for (int round = 0; round < ROUNDS; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < LOOKUPS; ++n) {
      x = x * 1664525U + 1013904223U;
      // The index skips the low eight bits, which repeat soonest in such a generator.
      const int i = static_cast<int>((x >> 8) % RECORDS);
      // The low two bits run 0, 3, 2, 1 over and over, so one miss is followed by three hits. A
      // miss asks for code i + 100000, which no record has, under a category and subcategory that
      // exist.
      const bool hit = (x & 3U) != 0;  // three in four are hits
      checksum += get_unit_rate_data(
          i % 50, hit ? i : i + RECORDS, i % 10, selector1[static_cast<std::size_t>(i % 7)].c_str(),
          selector2[static_cast<std::size_t>(i % 13)].c_str(), "", "", text, code, &v1, &v2);
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    ns.push_back(took.count() / LOOKUPS);
  }
  // Of nine sorted rounds, index 4 has four on either side; ROUNDS must stay odd for that to be
  // the median.
  std::sort(ns.begin(), ns.end());
  std::printf("lookup_timing: %.1f ns/lookup (median of %d rounds of %d; checksum %lld)\n",
              ns[ROUNDS / 2], ROUNDS, LOOKUPS, checksum);
  return 0;
}
