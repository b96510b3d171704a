/*
 * Keeps rate records in an in-memory SQLite database and answers lookups with one prepared
 * statement. The constructor creates the tables, inserts the records in one transaction and then
 * prepares find_. Each lookup binds its key and trimmed selectors to find_, steps once, copies the
 * outputs that the status selects and resets the statement. Because find_ is shared, lookups on
 * one store must not overlap.
 */
#include "support/sqlite_store.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "store/rate_key.h"
#include "store/trim_blanks.h"

namespace unitrate::bench {

namespace {

void check(sqlite3* db, int rc, const char* what) {
  // sqlite3_step reports success as SQLITE_ROW or SQLITE_DONE, not SQLITE_OK, so all three pass.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

void exec(sqlite3* db, const char* sql) {
  check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// The buffer needs width + 1 bytes. With width 5, "L01" gets two blanks and "ZZ9999" is cut to
// "ZZ999". The test on n matters because SQLite returns a null pointer for an empty blob.
void copy_padded_out(char* buffer, int width, const unsigned char* text, int length) {
  const int n = length < width ? length : width;
  if (n > 0) std::memcpy(buffer, text, static_cast<std::size_t>(n));
  std::memset(buffer + n, ' ', static_cast<std::size_t>(width - n));
  buffer[width] = '\0';
}

}  // namespace

SqliteStore::SqliteStore(const std::vector<RateRecord>& records) {
  check(db_, sqlite3_open(":memory:", &db_), "open");
  // WITHOUT ROWID keeps the whole row in the primary key's tree, so the results need no second
  // search. With seq in the key, records that agree in key and selectors can coexist and keep
  // their order.
  exec(db_,
       "CREATE TABLE rates(key INTEGER, s1 BLOB, s2 BLOB, s3 BLOB, s4 BLOB, seq INTEGER,"
       " status INTEGER, result_text BLOB, result_code BLOB, value1 REAL, value2 REAL,"
       " PRIMARY KEY(key, s1, s2, s3, s4, seq)) WITHOUT ROWID;"
       "CREATE TABLE categories(value INTEGER PRIMARY KEY);"
       "CREATE TABLE subcategories(value INTEGER PRIMARY KEY);");
  // One transaction for all rows spares a commit per insert.
  exec(db_, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  check(db_,
        sqlite3_prepare_v2(db_, "INSERT INTO rates VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                           nullptr),
        "prepare insert");
  sqlite3_stmt* insert_category = nullptr;
  sqlite3_stmt* insert_subcategory = nullptr;
  // Many records share a category or subcategory; OR IGNORE drops the repeats instead of failing
  // on the primary key.
  sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO categories VALUES(?)", -1, &insert_category,
                     nullptr);
  sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO subcategories VALUES(?)", -1, &insert_subcategory,
                     nullptr);
  std::int64_t seq = 0;
  for (const RateRecord& r : records) {
    sqlite3_bind_int64(insert, 1, make_rate_key(r.category, r.subcategory, r.code));
    // Blobs compare byte for byte, as the library compares texts.
    const std::string_view texts[] = {r.selector1.view(), r.selector2.view(), r.selector3.view(),
                                      r.selector4.view()};
    for (int i = 0; i < 4; ++i) {
      // SQLITE_STATIC makes SQLite keep the pointer without copying. The record outlives the step
      // below, so the bytes are still there when they are read.
      sqlite3_bind_blob(insert, 2 + i, texts[i].data(), static_cast<int>(texts[i].size()),
                        SQLITE_STATIC);
    }
    sqlite3_bind_int64(insert, 6, seq++);
    sqlite3_bind_int(insert, 7, r.status);
    sqlite3_bind_blob(insert, 8, r.result_text.bytes, r.result_text.length, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 9, r.result_code.bytes, r.result_code.length, SQLITE_STATIC);
    sqlite3_bind_double(insert, 10, r.value1);
    sqlite3_bind_double(insert, 11, r.value2);
    check(db_, sqlite3_step(insert), "insert");
    // A statement must be reset before new values can be bound for the next record.
    sqlite3_reset(insert);
    sqlite3_bind_int(insert_category, 1, r.category);
    sqlite3_step(insert_category);
    sqlite3_reset(insert_category);
    sqlite3_bind_int(insert_subcategory, 1, r.subcategory);
    sqlite3_step(insert_subcategory);
    sqlite3_reset(insert_subcategory);
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(insert_category);
  sqlite3_finalize(insert_subcategory);
  exec(db_, "COMMIT");
  // The EXISTS tests match the category and subcategory checks in plain_lookup. The five
  // equalities fix the leading key columns, so rows already come in seq order and LIMIT 1 takes
  // the first one filed.
  check(db_,
        sqlite3_prepare_v2(db_,
                           "SELECT status, result_text, result_code, value1, value2 FROM rates"
                           " WHERE key = ?1 AND s1 = ?2 AND s2 = ?3 AND s3 = ?4 AND s4 = ?5"
                           " AND EXISTS (SELECT 1 FROM categories WHERE value = ?6)"
                           " AND EXISTS (SELECT 1 FROM subcategories WHERE value = ?7)"
                           " ORDER BY seq LIMIT 1",
                           -1, &find_, nullptr),
        "prepare lookup");
}

SqliteStore::~SqliteStore() {
  // The statement goes first, as sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(find_);
  sqlite3_close(db_);
}

int SqliteStore::lookup(int category, int code, int subcategory, const char* selector1,
                        const char* selector2, const char* selector3, const char* selector4,
                        char* out_text, char* out_code, float* out_value1, float* out_value2) {
  sqlite3_bind_int64(find_, 1, make_rate_key(category, subcategory, code));
  const std::string_view selectors[] = {trim_blanks(selector1), trim_blanks(selector2),
                                        trim_blanks(selector3), trim_blanks(selector4)};
  for (int i = 0; i < 4; ++i) {
    // An empty selector must still have a non-null pointer: SQLite binds a null pointer as NULL,
    // and = never matches NULL.
    sqlite3_bind_blob(find_, 2 + i, selectors[i].data(), static_cast<int>(selectors[i].size()),
                      SQLITE_STATIC);
  }
  sqlite3_bind_int(find_, 6, category);
  sqlite3_bind_int(find_, 7, subcategory);
  int status = 0;
  // No row leaves status at 0, the same result as a record with nothing present.
  if (sqlite3_step(find_) == SQLITE_ROW) {
    status = sqlite3_column_int(find_, 0);
    if (status > 0) {
      if ((status & HAS_RESULT_TEXT) != 0) {
        const auto* text = static_cast<const unsigned char*>(sqlite3_column_blob(find_, 1));
        copy_padded_out(out_text, 28, text, sqlite3_column_bytes(find_, 1));
      }
      if ((status & HAS_RESULT_CODE) != 0) {
        const auto* text = static_cast<const unsigned char*>(sqlite3_column_blob(find_, 2));
        copy_padded_out(out_code, 5, text, sqlite3_column_bytes(find_, 2));
      }
      // REAL columns hold doubles. Every float fits in a double exactly, so the trip through the
      // table and back does not change the value.
      if ((status & HAS_VALUE1) != 0)
        *out_value1 = static_cast<float>(sqlite3_column_double(find_, 3));
      if ((status & HAS_VALUE2) != 0)
        *out_value2 = static_cast<float>(sqlite3_column_double(find_, 4));
    }
  }
  // Blob pointers from the row are valid only until this reset, so the copies above have to come
  // first. The reset also allows the next call to bind again.
  sqlite3_reset(find_);
  return status;
}

}  // namespace unitrate::bench
