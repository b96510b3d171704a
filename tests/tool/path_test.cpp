// Paths with characters outside ASCII, in the directory, the file name and
// the temporary directory, reach every command whole; messages name them
// as given. On Windows these are names that the ANSI code page holds
// (CP1252's é) and that it cannot hold (Cyrillic, CJK), and \\?\ paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#endif

#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string PATH_TABLE = "category,subcategory,code,selector1,value1\n12,3,4567,C30,118.75\n";
const std::string KEYS = "category,code,subcategory,selector1\n12,4567,3,C30\n";

// The temporary directory of the tool's runs (TMPDIR; TEMP and TMP on
// Windows) set to `directory` for the scope.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& directory) {
#if defined(_WIN32)
    const std::wstring wide = utf8_path(directory).native();
    for (const wchar_t* name : {L"TEMP", L"TMP"}) {
      wchar_t old[32768];
      const DWORD size = GetEnvironmentVariableW(name, old, 32768);
      previous_.emplace_back(name, size > 0 ? std::wstring(old, size) : std::wstring());
      SetEnvironmentVariableW(name, wide.c_str());
    }
#else
    const char* old = std::getenv("TMPDIR");
    previous_ = old != nullptr ? old : "";
    had_ = old != nullptr;
    ::setenv("TMPDIR", directory.c_str(), 1);
#endif
  }
  ~TemporaryDirectory() {
#if defined(_WIN32)
    for (const auto& [name, value] : previous_) {
      SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
#else
    if (had_) {
      ::setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
#endif
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

 private:
#if defined(_WIN32)
  std::vector<std::pair<std::wstring, std::wstring>> previous_;
#else
  std::string previous_;
  bool had_ = false;
#endif
};

bool exists(const std::string& path) { return fs::exists(utf8_path(path)); }

// Every command on a rate file in `directory`, named `stem`.DAT and
// UCE.DAT, built from `stem`.csv there, with the temporary directory a
// directory `stem`-tmp inside it; `directory` may be relative or
// absolute, its names joined with `separator`.
void run_every_command(const std::string& directory, const std::string& stem,
                       const std::string& separator = "/") {
  const std::string in = directory + separator;
  const std::string table = in + stem + ".csv";
  const std::string rate_file = in + stem + ".DAT";
  const std::string keys = in + stem + "-keys.csv";
  write_bytes(table, PATH_TABLE);
  write_bytes(keys, KEYS);
  ASSERT_TRUE(fs::create_directory(utf8_path(in + stem + "-tmp")));
  // Absolute, and in the common form: the system's own temporary file
  // calls take no \\?\ path there.
  // (std::filesystem takes a \\?\ path for a relative one.)
  std::string temporary_text = in + stem + "-tmp";
  if (temporary_text.starts_with("\\\\?\\")) {
    temporary_text.erase(0, 4);
  } else {
    const std::u8string absolute = fs::absolute(utf8_path(temporary_text)).u8string();
    temporary_text.assign(absolute.begin(), absolute.end());
  }
  const TemporaryDirectory temporary(temporary_text);

  const ToolRun build = run_tool({"build", table, "-o", rate_file, "--tag", "R"});
  ASSERT_EQ(build.exit_status, 0) << build.err;
  ASSERT_TRUE(exists(rate_file));
  ASSERT_EQ(run_tool({"build", table, "-o", in + "UCE.DAT", "--tag", "R"}).exit_status, 0);

  const ToolRun dump = run_tool({"dump", rate_file});
  EXPECT_EQ(dump.exit_status, 0) << dump.err;
  EXPECT_THAT(dump.out, HasSubstr("4567"));
  const ToolRun check = run_tool({"check", rate_file});
  EXPECT_EQ(check.exit_status, 0) << check.err;
  const ToolRun check_input = run_tool_on_input({"check", "-"}, read_bytes(rate_file));
  EXPECT_EQ(check_input.exit_status, 0) << check_input.err;
  const ToolRun get =
      run_tool({"get", "--dir", directory, "--tag", "R", "12", "4567", "3", "C30", "", "", ""});
  EXPECT_EQ(get.exit_status, 0) << get.err;
  EXPECT_THAT(get.out, HasSubstr("118.75"));
  const ToolRun query = run_tool({"query", rate_file, keys, "--tag", "R"});
  EXPECT_EQ(query.exit_status, 0) << query.err;
  EXPECT_EQ(lines_of(query.out).size(), 2U) << query.out;
  const ToolRun diff = run_tool_on_input({"diff", "-", rate_file}, read_bytes(rate_file));
  EXPECT_EQ(diff.exit_status, 0) << diff.err;
  const ToolRun stats = run_tool({"stats", rate_file});
  EXPECT_EQ(stats.exit_status, 0) << stats.err;

  // Messages name the path as given (on Windows in the ANSI code page
  // where it holds the name, as the arguments are kept).
  const ToolRun missing = run_tool({"dump", in + stem + "-none.DAT"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_THAT(missing.err, HasSubstr("-none.DAT: cannot open"));
#if !defined(_WIN32)
  EXPECT_THAT(missing.err, HasSubstr(stem + "-none.DAT: cannot open"));
#endif

  for (const auto& entry : fs::directory_iterator(utf8_path(directory))) {
    const std::u8string file = entry.path().filename().u8string();
    EXPECT_THAT(std::string(file.begin(), file.end()), ::testing::Not(HasSubstr(".tmp-")));
  }
  // The temporary copies of standard input went, and the directory is empty.
  for (const auto& entry : fs::directory_iterator(utf8_path(in + stem + "-tmp"))) {
    ADD_FAILURE() << "left in the temporary directory: " << entry.path();
  }
}

struct NamedPath {
  const char* test_name;
  const char* name;  // UTF-8
};

class ToolPaths : public ::testing::TestWithParam<NamedPath> {};

TEST_P(ToolPaths, EveryCommandWorksInTheDirectoryAndOnTheFile) {
  CurrentScratchDir dir;
  const std::string name = GetParam().name;
  ASSERT_TRUE(fs::create_directory(utf8_path(name)));
  run_every_command(name, name);
}

INSTANTIATE_TEST_SUITE_P(Names, ToolPaths,
                         ::testing::Values(NamedPath{"Latin1",
                                                     "Donn\xc3\xa9"
                                                     "es"},
                                           NamedPath{"Cyrillic",
                                                     "\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82"},
                                           NamedPath{"Cjk", "\xe6\x95\xb0\xe6\x8d\xae"}),
                         [](const auto& info) { return std::string(info.param.test_name); });

#if defined(_WIN32)
// A path in the form that passes the system's name parsing by, absolute,
// with backslashes only.
TEST(ToolPaths, EveryCommandWorksOnAnExtendedLengthPath) {
  CurrentScratchDir dir;
  const std::string name = "\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82";
  ASSERT_TRUE(fs::create_directory(utf8_path(name)));
  const std::u8string absolute =
      (u8"\\\\?\\" + fs::absolute(utf8_path(name)).make_preferred().u8string());
  run_every_command(std::string(absolute.begin(), absolute.end()), name, "\\");
}
#endif

}  // namespace
}  // namespace unitrate::testing
