// The tool's one form of an error: the line that main prints for an error
// with or without a place, a value or an error through Result, and the
// errors that the file operations and a load give in that form.
#include "tool_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "commands/store_load.h"
#include "io/platform_files.h"
#include "support/scratch_dir.h"
#include "unit_test_support.h"
#include "unitrate.h"

namespace unitrate::tool {
namespace {

using testing::tool_error_of;
using unitrate::testing::ScratchDir;

struct TextCase {
  const char* name;
  Status status;
  std::string text;
};

TEST(ToolStatus, TextPutsThePlaceBeforeTheMessage) {
  const TextCase cases[] = {
      {"no place", Status::error("--tag: \"ABCDE\" is longer than 3 bytes"),
       "--tag: \"ABCDE\" is longer than 3 bytes"},
      {"a file", Status::in_file("rates.csv", "cannot open: Permission denied"),
       "rates.csv: cannot open: Permission denied"},
      {"a place in a file", Status::at("t.csv", 12, 7, "code: missing"),
       "t.csv:12:7: code: missing"},
      {"standard input", Status::at("<stdin>", 1, 1, "no header row naming the columns"),
       "<stdin>:1:1: no header row naming the columns"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.text(), c.text);
    // What main prints is what a ToolError carries.
    EXPECT_EQ(tool_error_of([&] { fail(c.status); }), c.text);
  }
  EXPECT_TRUE(Status().ok());
  // An error without words (a system may give none) is an error still.
  EXPECT_FALSE(Status::error("").ok());
  EXPECT_EQ(Status::at("t.csv", 3, 9, "x").message(), "x");
}

TEST(ToolStatus, ResultHoldsTheValueOrTheErrorThatKeptItFromBeingMade) {
  const Result<std::string> value = std::string("MET");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, "MET");

  const Result<std::string> error = Status::at("t.csv", 2, 5, "expected a string");
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.status().text(), "t.csv:2:5: expected a string");
}

// The file operations give the system's reason alone, in strerror's words
// on every system, for the caller to say what could not be done to which
// file.
TEST(ToolStatus, FileOperationsGiveTheSystemsReasonInItsOwnWords) {
  const ScratchDir dir;
  const std::string missing = dir.file("missing");
  const std::string no_such_file = std::generic_category().message(ENOENT);
  for (const Status& status :
       {remove_file(missing), rename_replacing(missing, dir.file("other"))}) {
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), no_such_file);
    EXPECT_EQ(status.text(), no_such_file);
  }
}

// A host's load of a file that cannot be opened returns 0; the tool names
// the file once, and the reason.
TEST(ToolStatus, ALoadOfAFileThatCannotBeOpenedKeepsTheFileApartFromTheReason) {
  const ScratchDir dir;
  const std::string missing = dir.file("none.dat");
  const StoreLoad load = load_store(missing, "SMP", 1, 0);
  EXPECT_EQ(load.result, UNITRATE_LOAD_NO_RECORDS);
  EXPECT_EQ(load.open_error.file(), missing);
  const std::string reason = "cannot open: " + std::generic_category().message(ENOENT);
  EXPECT_EQ(load.open_error.message(), reason);
  EXPECT_EQ(load_outcome_text(load, 1), reason);
  EXPECT_TRUE(load.read_error.ok());
}

}  // namespace
}  // namespace unitrate::tool
