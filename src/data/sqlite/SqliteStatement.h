// RAII around sqlite3 handles: the database, prepared statements, and a
// guard that resets a cached statement after each use.
#pragma once

#include <sqlite3.h>
#include <memory>
#include <string>
#include <string_view>

namespace feldwerk::data {

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a statement and clears its bindings when the use ends, so that a
// cached statement never holds a read lock or a stale value.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* s) noexcept : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const noexcept { return s_; }

  private:
    sqlite3_stmt* s_;
};

// An identifier written for SQLite: in double quotes, inner quotes doubled.
std::string QuoteIdentifier(std::string_view name);

// Throws the DataError that matches a SQLite result code (constraint kinds,
// busy, corrupt, read-only, a full disk, ...), with SQLite's message appended.
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, std::string_view what);

}  // namespace feldwerk::data
