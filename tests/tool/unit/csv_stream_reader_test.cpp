// The streaming CSV reader reads what the whole-file reader reads, row for
// row and place for place, also where rows cross the blocks it reads in.
#include "formats/csv_stream_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference_csv_reader.h"
#include "streamed_reading.h"
#include "support/scratch_dir.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using unitrate::testing::ScratchDir;

// Must write rows in the same form as streamed_rows, as the two lists are compared as strings.
// There is no error branch, since read_csv reports a fault by an error of its own and returns no
// rows; the data must be well formed.
std::vector<std::string> whole_file_rows(const std::string& data) {
  std::vector<std::string> rows;
  for (const CsvRow& row : read_csv(data, "t.csv")) {
    std::string text = std::to_string(row.line) + ":";
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
      const InputCell& cell = row.fields[i];
      text += (i == 0 ? " " : "|") + cell.text + "@" + std::to_string(cell.line) + ":" +
              std::to_string(cell.column);
    }
    rows.push_back(text);
  }
  return rows;
}

TEST(CsvStreamReader, ReadsWhatTheWholeFileReaderReadsAcrossBlocks) {
  // Rows of every kind, repeated past several 1 MiB blocks, with a row of
  // odd length now and then so that every kind meets a block boundary.
  const std::string kinds[] = {
      "12,4567,3,C30,Ground bearing slab,M3,150MM\n",
      "\"12\",\"45\"\"67\",\"a,b\",\"line\nbreak\",,x,\r\n",
      "1,2,3,,,,\n",
      "\n",
      "7,8,9,\"\",\" \",\"\t\",\"\"\"\"\r\n",
      "x\ry,z\n",
  };
  std::string data = "\xEF\xBB\xBF# a comment\n#another\ncategory,code,subcategory,a,b,c,d\n";
  for (std::size_t i = 0; data.size() < 3 * 1024 * 1024 + 777; ++i) {
    data += kinds[i % std::size(kinds)];
    if (i % 97 == 0) data += std::string(i % 13, 'q') + ",1,2,3,4,5,6\n";
  }
  data += "last,row,without,a,line,feed,\"at the end\"";
  EXPECT_EQ(testing::streamed_csv_rows(data), whole_file_rows(data));
}

TEST(CsvStreamReader, ABrokenRowIsReportedAndTheNextLineRead) {
  const struct {
    std::string data;
    std::vector<std::string> rows;
  } cases[] = {
      {"a,b\n1,x\"y\n2,3\n",
       {"1: a@1:1|b@1:3", "2: error 2:4 quote inside an unquoted field", "3: 2@3:1|3@3:3"}},
      {"a\n\"1\"2,3\n4\n", {"1: a@1:1", "2: error 2:4 text after a closing quote", "3: 4@3:1"}},
      {"a\n\"open\n\nstill", {"1: a@1:1", "2: error 2:1 quoted field is not closed"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::streamed_csv_rows(c.data), c.rows) << c.data;
  }
}

// A row past the most a row may hold is refused where it stands, before
// the reader keeps it whole, and the reader goes on after it: rows that
// end inside the first block read and rows that run over several blocks.
TEST(CsvStreamReader, ARowOverTheLimitsIsAnErrorAndTheNextRowRead) {
  const std::string many_fields = std::string(1500, ',') + "\n";
  const std::string long_field = std::string(100 * 1024, 'x') + "\n";
  const std::string huge_row = "1," + std::string(3 * 1024 * 1024, 'x') + ",\"a\"\"\n";
  const std::string huge_quoted = "1,\"" + std::string(3 * 1024 * 1024, 'x') + "\"\"\n\",2\n";
  const struct {
    std::string data;
    std::vector<std::string> rows;
  } cases[] = {
      {"a\n" + many_fields + "b\n",
       {"1: a@1:1", "2: error 2:1025 row has more than 1024 fields, the most a row may hold",
        "3: b@3:1"}},
      {"a\n" + long_field + "b\n",
       {"1: a@1:1", "2: error 2:1 row is longer than 65536 bytes, the most a row may hold",
        "3: b@3:1"}},
      {"a\n" + huge_row + "b\n",
       {"1: a@1:1", "2: error 2:1 row is longer than 65536 bytes, the most a row may hold",
        "3: b@3:1"}},
      {"a\n" + huge_quoted + "b\n",
       {"1: a@1:1",
        "2: error 2:3 quoted field runs past 65536 bytes, the most a row may hold (is its closing "
        "quote missing?)",
        "4: b@4:1"}},
      {"a\n1,\"stray\n" + std::string(2 * 1024 * 1024, '\n'),
       {"1: a@1:1",
        "2: error 2:3 quoted field runs past 65536 bytes, the most a row may hold (is its closing "
        "quote missing?)"}},
      {"a\n" + std::string(65534, 'x') + "\r\nb\n",
       {"1: a@1:1", "2: " + std::string(65534, 'x') + "@2:1", "3: b@3:1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::streamed_csv_rows(c.data), c.rows) << c.data.substr(0, 40);
  }
}

TEST(CsvStreamReader, AMissingFileOrADirectoryFailsByName) {
  ScratchDir dir;
  EXPECT_EQ(testing::tool_error_of([&] { InputFile input(dir.file("none.csv")); }),
            dir.file("none.csv") + ": cannot open: No such file or directory");
  EXPECT_EQ(testing::tool_error_of([&] { InputFile input(dir.path()); }),
            dir.path() + ": is a directory, not a file");
}

}  // namespace
}  // namespace unitrate::tool
