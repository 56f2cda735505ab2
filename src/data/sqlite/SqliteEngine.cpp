#include "data/sqlite/SqliteEngine.h"

#include <unistd.h>

#include <string>

#include "data/sqlite/SqliteDatabase.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

std::unique_ptr<EngineConnection> OpenSqliteDatabase(const OpenRequest& request) {
    const std::string& path = request.database;
    bool writable = request.readWrite && ::access(path.c_str(), W_OK) == 0;
    sqlite3* raw = nullptr;
    // One thread uses a connection, so SQLite's own locking is pure cost.
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw DataError(errc::kCannotOpen, "Die Datei '" + path +
                                               "' kann nicht geöffnet werden / the file cannot be "
                                               "opened (" +
                                               sqlite3_errstr(rc) + ")");
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 5000);
    // Reading the schema is the first real access: it tells a damaged file,
    // and waits out a lock once. Before anything else, so that nothing
    // earlier waits for the same lock again.
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM sqlite_schema", -1, &probe, nullptr);
    StatementHandle guard(probe);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        throw DataError(errc::kLocked,
                        "Die Datenbank '" + path +
                            "' wird von einem anderen Programm benutzt und ist gesperrt; "
                            "versuchen Sie es später noch einmal / the database is in use by "
                            "another program and locked; try again later (" +
                            sqlite3_errmsg(db.get()) + ")");
    }
    if (rc != SQLITE_ROW) {
        throw DataError(errc::kNotADatabase,
                        "Die Datei '" + path +
                            "' ist keine lesbare SQLite-Datenbank / the file is not a readable "
                            "SQLite database (" +
                            sqlite3_errmsg(db.get()) + ")");
    }
    guard.reset();
    // Look-ups jump around the file; a larger page cache saves most reads.
    // The open files share one budget: once it is spent, each file reuses its
    // own oldest pages, so a file walked in order keeps little and a file
    // looked up at random keeps much. Without memory accounting in the
    // library, each file keeps its own half.
    const bool accounted = !sqlite3_compileoption_used("DEFAULT_MEMSTATUS=0");
    if (accounted) sqlite3_soft_heap_limit64(kPageCacheBudget);
    const std::string cacheSize =
        "PRAGMA cache_size = -" + std::to_string(kPageCacheBudget / 1024 / (accounted ? 1 : 2));
    sqlite3_exec(db.get(), cacheSize.c_str(), nullptr, nullptr, nullptr);
    bool readOnly = !writable || sqlite3_db_readonly(db.get(), "main") == 1;
    return std::make_unique<SqliteDatabase>(std::move(db), readOnly);
}

}  // namespace feldwerk::data
