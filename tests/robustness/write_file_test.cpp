// The writer's write_file reports every way in which writing fails.
#include <gtest/gtest.h>

#include <string>

#include "ratefile/rate_file_writer.h"
#include "support/scratch_dir.h"

namespace unitrate {
namespace {

TEST(WriteFile, ReportsAFileThatCannotBeCreated) {
  testing::ScratchDir dir;
  EXPECT_FALSE(write_file(dir.file("no-such-directory/UCE.DAT"), "bytes"));
}

TEST(WriteFile, ReportsAWriteOrAFlushThatFails) {
  // /dev/full takes no byte: a write larger than the stream's buffer
  // fails at once, a small one when it is flushed on closing.
  EXPECT_FALSE(write_file("/dev/full", std::string(1 << 20, 'x')));
  EXPECT_FALSE(write_file("/dev/full", "x"));
}

TEST(WriteFile, WritesTheBytesAsTheyAre) {
  testing::ScratchDir dir;
  const std::string bytes("a\0b\r\n", 5);
  const std::string path = dir.file("out.bin");
  ASSERT_TRUE(write_file(path, bytes));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char back[16];
  EXPECT_EQ(std::fread(back, 1, sizeof back, file), bytes.size());
  std::fclose(file);
  EXPECT_EQ(std::string(back, bytes.size()), bytes);
}

}  // namespace
}  // namespace unitrate
