// Ctrl-C, Ctrl-Break and the console's close on Windows: the tool's
// handler removes the temporary file being written and ends the process
// as such an event ends any console program. Wine sends a program no
// console events, so the handler is called directly, in a child process.
#if defined(_WIN32)
#  include <gtest/gtest.h>

#  include <windows.h>

#  include <cstdlib>
#  include <filesystem>
#  include <string>

#  include "io/signal_cleanup.h"

namespace unitrate::tool {
namespace {

namespace fs = std::filesystem;

// A directory the test's child process finds too (it runs the test again
// from its start), one for each architecture, as both may run at once.
fs::path shared_directory() {
  return fs::temp_directory_path() /
         ("unitrate-console-control-" + std::to_string(sizeof(void*) * 8));
}

TEST(ConsoleControl, RemovesTheTemporaryFileAndEndsWithTheControlExitStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path directory = shared_directory();
  fs::create_directories(directory);
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    SCOPED_TRACE(event);
    EXPECT_EXIT(
        {
          std::string pattern = (directory / ".UCE.DAT.tmp-XXXXXX").string();
          if (create_remembered_temporary_file(pattern) < 0) std::_Exit(1);
          if (!fs::exists(pattern)) std::_Exit(2);
          console_control_handler(event);
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(static_cast<int>(CONSOLE_CONTROL_EXIT)), "");
    EXPECT_TRUE(fs::is_empty(directory));
  }
  // Other events go to the next handler, the file staying.
  EXPECT_EQ(console_control_handler(CTRL_LOGOFF_EVENT), FALSE);
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace
}  // namespace unitrate::tool
#endif
