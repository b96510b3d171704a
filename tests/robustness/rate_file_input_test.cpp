// The rate file input on its own, in the uses the loader does not make: a
// request beyond one block, a file that could not be opened, a FIFO that
// delivers its bytes in pieces, asked again after its end; a caller's read
// function; and bytes in memory, which are used where they lie.
#include "ratefile/rate_file_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"

namespace unitrate {
namespace {

TEST(RateFileInput, NeverBuffersMoreThanOneBlock) {
  testing::ScratchDir dir;
  const std::size_t block = RateFileInput::block_size();
  const std::string bytes(block + 1000, 'x');
  testing::write_rate_file_bytes(dir.rate_file(), bytes);
  RateFileInput file(dir.rate_file().c_str());
  RateFileInput memory(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  for (RateFileInput* input : {&file, &memory}) {
    ASSERT_TRUE(input->is_open());
    EXPECT_EQ(input->size_hint(), bytes.size());
    EXPECT_EQ(input->available(block + 500), block);
    input->consume(block);
    EXPECT_EQ(input->available(block), 1000U);
    input->consume(1000);
    EXPECT_EQ(input->available(1), 0U);
  }
}

TEST(RateFileInput, OfBytesInMemoryUsesThemWhereTheyLie) {
  const std::string bytes = "header..record";
  const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
  RateFileInput input(std::span<const unsigned char>(first, bytes.size()));
  ASSERT_EQ(input.available(8), 8U);
  EXPECT_EQ(input.data(), first);
  input.consume(8);
  EXPECT_EQ(input.available(153), 6U);
  EXPECT_EQ(input.data(), first + 8);
  // No bytes at all is an open input that ends at once.
  RateFileInput empty(std::span<const unsigned char>{});
  EXPECT_TRUE(empty.is_open());
  EXPECT_EQ(empty.available(8), 0U);
}

TEST(RateFileInput, ThatCouldNotBeOpenedHoldsNothing) {
  testing::ScratchDir dir;
  RateFileInput input(dir.rate_file().c_str());
  EXPECT_FALSE(input.is_open());
  EXPECT_EQ(input.available(8), 0U);
  EXPECT_EQ(input.size_hint(), 0U);
}

TEST(RateFileInput, FifoDeliveringInPiecesIsBufferedWholeUpToItsEnd) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // a writer that needs no reader
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "abcd", 4), 4);
  RateFileInput input(path.c_str());
  ASSERT_TRUE(input.is_open());
  EXPECT_EQ(input.size_hint(), 0U);  // no size for a FIFO
  // The FIFO holds four bytes: asking for four reads just those.
  ASSERT_EQ(input.available(4), 4U);
  // Nothing consumed yet: more is asked for, and more arrives.
  const std::string rest(96, 'e');
  ASSERT_EQ(::write(writer, rest.data(), rest.size()), 96);
  ASSERT_EQ(input.available(100), 100U);
  EXPECT_EQ(std::memcmp(input.data(), ("abcd" + rest).data(), 100), 0);
  ::close(writer);
  // At its end the FIFO holds those 100 bytes, however often it is asked.
  EXPECT_EQ(input.available(153), 100U);
  EXPECT_EQ(input.available(153), 100U);
  input.consume(100);
  EXPECT_EQ(input.available(8), 0U);
}

// A source that hands out at most `piece` bytes a call, as a pipe may.
struct PiecewiseSource {
  std::string bytes;
  std::size_t piece = 0;
  std::size_t at = 0;
  static std::size_t read(void* source, unsigned char* into, std::size_t size) noexcept {
    auto& self = *static_cast<PiecewiseSource*>(source);
    const std::size_t n = std::min({size, self.piece, self.bytes.size() - self.at});
    std::memcpy(into, self.bytes.data() + self.at, n);
    self.at += n;
    return n;
  }
};

TEST(RateFileInput, ThroughACallersReadFunctionGathersItsPieces) {
  PiecewiseSource source{std::string(300, 'x') + "end", 7};
  RateFileInput input(PiecewiseSource::read, &source, 12345);
  ASSERT_TRUE(input.is_open());
  EXPECT_EQ(input.size_hint(), 12345U);  // as the caller says; it sizes nothing else
  ASSERT_EQ(input.available(153), 153U);
  input.consume(153);
  ASSERT_EQ(input.available(153), 150U);  // the source ends first
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(input.data()), 150),
            std::string(147, 'x') + "end");
  input.consume(150);
  EXPECT_EQ(input.available(8), 0U);
}

}  // namespace
}  // namespace unitrate
