#pragma once

#include <vector>

#include "store/rate_record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace unitrate::bench {

// The same records in an in-memory SQLite database: one table whose
// primary key is the whole lookup (key, four selectors, filing order), so
// a lookup is one seek, and one prepared statement per lookup, reset and
// reused, that returns the first filed match.
class SqliteStore {
 public:
  explicit SqliteStore(const std::vector<RateRecord>& records);
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // With the library's results and outputs.
  int lookup(int category, int code, int subcategory, const char* selector1, const char* selector2,
             const char* selector3, const char* selector4, char* out_text, char* out_code,
             float* out_value1, float* out_value2);

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
};

}  // namespace unitrate::bench
