// One open SQLite file: its table descriptions, its cached statements, the
// key hashes that answer "=" look-ups, and the grouping of writes into
// transactions with one savepoint per record.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/KeyHashIndex.h"
#include "data/engine/RowCache.h"
#include "data/sqlite/SqliteRowFeed.h"
#include "data/sqlite/SqliteStatement.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

// The key hash of some columns of a table.
struct ColumnHash {
    std::vector<std::size_t> columns;
    KeyHashIndex index;
};

struct SqliteTable {
    std::string name;  // as the catalogue spells it
    std::vector<FieldInfo> fields;
    std::vector<std::string> foldedNames;  // of fields, for name look-ups
    std::vector<bool> notNull;             // declared NOT NULL
    std::vector<bool> indexed;             // first column of an index, or the row id
    std::string selectColumns;             // "a", "b", ... in column order
    sqlite3_stmt* readRow = nullptr;       // owned by the database's statement cache
    // Reads at random step one statement joined to the row feed.
    sqlite3_stmt* feedRows = nullptr;  // owned by the statement cache
    bool feedActive = false;           // feedRows has run and waits for the next id
    // Reads in row order step one statement instead of seeking each row.
    sqlite3_stmt* scanRows = nullptr;  // owned by the statement cache
    bool scanActive = false;           // scanRows stands on row scanAt
    std::int64_t scanAt = 0;
    std::int64_t lastRead = 0;  // the row id fetched last, 0 before any

    std::unordered_map<std::string, ColumnHash> hashes;  // by column list "0,3"
    ColumnHash* lastHash = nullptr;                      // the one used last, in hashes
};

class SqliteDatabase : public EngineConnection {
  public:
    SqliteDatabase(SqliteHandle db, bool readOnly);
    ~SqliteDatabase() override;

    std::vector<TableEntry> Tables() override;
    std::unique_ptr<Cursor> Execute(const sql::Statement& statement) override;
    std::int64_t CountRows(const sql::Statement& statement) override;
    bool ReadOnly() const override { return readOnly_; }
    std::optional<DataError> WriteRefusal(const std::string& /*table*/) override {
        return ReadOnlyRefusal(readOnly_);
    }
    std::string VersionText() const override;
    void BeginRecord() override;
    void ReleaseRecord() override;
    void RollbackRecord() override;
    void Commit() override;

    // For the cursor: the row's values, nullptr when the row no longer exists.
    // Throws DataError when the file cannot be read.
    SharedRow FetchRow(SqliteTable& t, std::int64_t rowId);
    void UpdateRow(SqliteTable& t, std::int64_t rowId, const ColumnValues& changes);
    std::int64_t InsertRow(SqliteTable& t, const ColumnValues& values);
    // Changes whenever this connection writes or another process changed the file.
    std::uint64_t Generation() const noexcept { return generation_; }
    // The generation a statement run now would see: changes by other
    // processes are noticed first, as Execute does. Throws DataError.
    std::uint64_t CurrentGeneration() {
        EnsureSnapshot();
        return generation_;
    }

  private:
    // Runs "SELECT feldwerk_scan(<columns>) FROM <table>" given as text, with
    // take(argv) called inside SQLite for every row: a whole table is walked
    // without stepping out for each row. An exception of take ends the scan
    // and is rethrown here; SQLite's errors throw DataError.
    template <class Take>
    void ScanAll(const std::string& text, Take&& take);
    static void ScanStep(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void ScanFinal(sqlite3_context* context);

    sqlite3_stmt* Prepare(const std::string& text);
    void Exec(const char* text);
    SqliteTable& Table(const std::string& name);
    void NoticeOutsideChanges();
    // The rows meeting where, held until the next look-up or write.
    // Shared with the cursors opened on them, which copy before they append.
    const std::shared_ptr<RowIds>& MatchingRows(SqliteTable& t,
                                                const std::vector<sql::Condition>& where);
    // Appends the rows meeting where to rows.
    void FindRows(SqliteTable& t, const std::vector<sql::Condition>& where, RowIds& rows);
    // The number of rows meeting where, from the memo when it holds them.
    std::int64_t CountIn(SqliteTable& t, const std::vector<sql::Condition>& where);
    // One condition of a look-up: its column, operator and converted literal.
    struct Probe {
        std::size_t column;
        sql::Condition::Op op;
        Value literal;
    };
    void FilterRows(SqliteTable& t, sqlite3_stmt* s, const std::vector<Probe>& probes,
                    RowIds& rows);
    KeyHashIndex& Hash(SqliteTable& t, const std::vector<std::size_t>& columns);
    // Keeps the hashes in step after a write of changed columns (nullptr:
    // a new row). before is the row as read just before the write, or nullptr.
    void Reindex(SqliteTable& t, std::int64_t rowId, const ColumnValues* changed,
                 const Row* before);
    // The row at the statement's columns first, ...; in the storage of the
    // last row read when no one else holds that row any more.
    std::shared_ptr<Row> RowFrom(SqliteTable& t, sqlite3_stmt* s, int first);
    std::optional<std::shared_ptr<Row>> ScanTo(SqliteTable& t, std::int64_t rowId);
    void StopScans() noexcept;
    // The row through the feed; nullopt when the feed cannot serve this file.
    std::optional<std::shared_ptr<Row>> ReadThroughFeed(SqliteTable& t, std::int64_t rowId);
    void BeforeWrite();
    void AfterWrite();
    // Throws the error of the failed statement s (reset here); when SQLite
    // rolled the whole group back with it, the group is lost first.
    [[noreturn]] void Fail(sqlite3_stmt* s, int rc, std::string_view what);
    // The open group is gone: rolls back what SQLite kept of it, counts its
    // released records as lost (tally_) and forgets the open record.
    void LoseGroup(const DataError& cause);
    // True, after losing it, when SQLite has rolled the group back after an
    // error the caller has seen already.
    bool NoticeLostGroup();
    // Commits the group; on failure loses it and throws the cause.
    void CommitGroup();
    void EnsureSnapshot();
    void EndSnapshot();
    void StartTransaction(const char* begin);

    // Declared before the handle: the connection's statements use it until it closes.
    SqliteRowFeed feed_;
    int feedUsable_ = -1;  // -1 not yet known; 0 when a table of the file bears its name
    SqliteHandle db_;
    bool readOnly_;
    std::unordered_map<std::string, StatementHandle> statements_;
    std::unordered_map<std::string, std::unique_ptr<SqliteTable>> tables_;  // by folded name
    std::string lastTableName_;  // as last asked for, and its description
    SqliteTable* lastTable_ = nullptr;
    std::int64_t dataVersion_ = -1;
    std::uint64_t generation_ = 0;
    bool inGroup_ = false;
    bool recordOpen_ = false;
    bool recordDirty_ = false;
    std::chrono::steady_clock::time_point groupStart_{};
    bool snapshot_ = false;  // a read transaction outside any write group
    std::chrono::steady_clock::time_point snapshotStart_{};
    int readsSinceClock_ = 0;
    // The last row read, so that a look-up's check and the first field read share one fetch.
    SqliteTable* cachedTable_ = nullptr;
    std::int64_t cachedRow_ = 0;
    std::uint64_t cachedGeneration_ = 0;
    std::shared_ptr<Row> cachedValues_;
    // The rows of the last conditions looked up, valid for one generation.
    SqliteTable* memoTable_ = nullptr;
    std::uint64_t memoGeneration_ = 0;
    std::vector<sql::Condition> memoWhere_;
    std::shared_ptr<RowIds> memoRows_;
    std::vector<std::int64_t> candidates_;  // reused by every look-up
    std::vector<Probe> probes_;
    std::vector<std::size_t> eqColumns_;
    std::string keyScratch_;  // an equality key being hashed
    // The row handler of the scan running now, and what it threw.
    std::function<void(sqlite3_value**)> scanSink_;
    std::exception_ptr scanError_;
};

}  // namespace feldwerk::data
