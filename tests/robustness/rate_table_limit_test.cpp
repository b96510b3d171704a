// Positions in the record table are 32 bits wide: a table that holds as
// many records as they can number refuses the next one as an allocation
// failure, and is left as it was. (Reaching the limit for real would take
// some 700 GB of records; the count is set directly.)
#include "store/rate_table.h"

#include <gtest/gtest.h>

#include <new>

namespace unitrate {
namespace {

TEST(RateTable, FullTableRefusesTheNextRecordAndStaysAsItWas) {
  RateTable table;
  file_record(table, 7, RateRecord{});
  table.size = NO_RECORD;
  EXPECT_THROW(file_record(table, 8, RateRecord{}), std::bad_alloc);
  EXPECT_EQ(table.size, NO_RECORD);
  table.size = 1;  // back to the truth
  EXPECT_EQ(records_of(table, 7).size(), 1U);
  EXPECT_TRUE(records_of(table, 8).empty());
}

}  // namespace
}  // namespace unitrate
