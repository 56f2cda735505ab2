#include "data/sqlite/SqliteDatabase.h"
#include "data/sql/LiteralValue.h"

#include <algorithm>

#include "data/engine/MemoryCursor.h"
#include "data/sqlite/SqliteCell.h"
#include "data/sqlite/SqliteCursor.h"
#include "data/sqlite/SqliteEngine.h"
#include "data/sqlite/SqliteTypeMap.h"
#include "data/values/DataError.h"
#include "data/values/EqualityKey.h"
#include "data/values/TextMatch.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

constexpr auto kCommitInterval = std::chrono::seconds(1);
// How long reads may share one read transaction before other writers get a turn.
constexpr auto kSnapshotInterval = std::chrono::milliseconds(500);
// How far ahead of the last row a read may be and still be stepped to.
constexpr std::int64_t kScanReach = 4;
// Reads between two looks at the clock while a read transaction is open.
constexpr int kReadsPerClock = 32;

// True when writing v over was, the value read there, leaves the column
// reading was again: texts in text columns and whole numbers in integer
// columns are stored as written. Other kinds may be stored in another form.
bool ReadsBackUnchanged(const Value& was, const Value& v, int type) {
    if (!(was == v)) return false;
    switch (v.kind()) {
        case Value::Kind::Text:
            return IsTextType(type);
        case Value::Kind::Int32:
        case Value::Kind::Int64:
            return type == adtype::kInteger;
        default:
            return false;
    }
}

std::string ColumnList(const std::vector<std::size_t>& columns) {
    std::string key;
    for (auto c : columns) key += std::to_string(c) + ",";
    return key;
}

[[noreturn]] void ThrowNoTable(const std::string& name) {
    throw DataError(errc::kNoSuchTable, "Die Tabelle '" + name +
                                            "' gibt es in der Datenbank nicht / the table '" +
                                            name + "' does not exist in the database");
}

// The column named name in any letter case; throws -2147217900 when there is none.
std::size_t FieldIndex(const SqliteTable& t, const std::string& name) {
    // The program writes names as the table spells them; only others need folding.
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (t.fields[i].name == name) return i;
    }
    const auto folded = CaseFold(name);
    const auto it = std::find(t.foldedNames.begin(), t.foldedNames.end(), folded);
    if (it == t.foldedNames.end()) {
        throw DataError(errc::kSyntax, "Das Feld [" + name + "] gibt es in der Tabelle '" + t.name +
                                           "' nicht / unknown field");
    }
    return static_cast<std::size_t>(it - t.foldedNames.begin());
}

}  // namespace

SqliteDatabase::SqliteDatabase(SqliteHandle db, bool readOnly)
    : db_(std::move(db)), readOnly_(readOnly) {
    // Only this program's own statements may call it, never a view or
    // trigger stored in the file.
    sqlite3_create_function_v2(db_.get(), "feldwerk_scan", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                               this, nullptr, &ScanStep, &ScanFinal, nullptr);
    if (feed_.Register(db_.get()) != SQLITE_OK) feedUsable_ = 0;
}

void SqliteDatabase::ScanStep(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    auto* self = static_cast<SqliteDatabase*>(sqlite3_user_data(context));
    if (!self->scanSink_ || self->scanError_) {
        sqlite3_result_error(context, "feldwerk_scan outside a scan", -1);
        return;
    }
    try {
        self->scanSink_(argv);
    } catch (...) {
        // No exception may cross SQLite's C frames; ScanAll rethrows it.
        self->scanError_ = std::current_exception();
        sqlite3_result_error(context, "feldwerk_scan", -1);
    }
}

void SqliteDatabase::ScanFinal(sqlite3_context* context) {
    sqlite3_result_null(context);
}

template <class Take>
void SqliteDatabase::ScanAll(const std::string& text, Take&& take) {
    auto* s = Prepare(text);
    struct Sink {
        SqliteDatabase& db;
        ~Sink() {
            db.scanSink_ = nullptr;
            db.scanError_ = nullptr;
        }
    } sink{*this};
    scanSink_ = std::forward<Take>(take);
    scanError_ = nullptr;
    // A walk would fill the page cache with pages it never needs again, which
    // costs more than the walk itself: it reads them in place, and the map
    // ends with it. Pages this connection has changed still come from its
    // cache. The pragma takes effect as it is compiled, so it is compiled
    // afresh each time; where it fails, the walk reads as any other.
    struct Map {
        sqlite3* db;
        explicit Map(sqlite3* d) : db(d) {
            const std::string map = "PRAGMA mmap_size = " + std::to_string(kPageCacheBudget);
            sqlite3_exec(db, map.c_str(), nullptr, nullptr, nullptr);
        }
        ~Map() { sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr); }
    };
    int rc;
    {
        Map map(db_.get());
        StatementUse use(s);
        rc = sqlite3_step(s);
    }
    if (scanError_) std::rethrow_exception(scanError_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowSqlite(db_.get(), rc, "Lesen / read");
}

SqliteDatabase::~SqliteDatabase() {
    // A record still open is incomplete: it must not reach the file. Records
    // released before it are kept.
    try {
        RollbackRecord();
        Commit();
    } catch (const DataError&) {
    }
    statements_.clear();
}

std::string SqliteDatabase::VersionText() const {
    return std::string("SQLite ") + sqlite3_libversion();
}

sqlite3_stmt* SqliteDatabase::Prepare(const std::string& text) {
    auto it = statements_.find(text);
    if (it != statements_.end()) return it->second.get();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_.get(), text.c_str(), static_cast<int>(text.size()),
                                SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    StatementHandle handle(raw);
    if (rc != SQLITE_OK) ThrowSqlite(db_.get(), rc, "SQLite");
    return statements_.emplace(text, std::move(handle)).first->second.get();
}

void SqliteDatabase::Exec(const char* text) {
    // The same few transaction statements run for every record: compile them once.
    auto* s = Prepare(text);
    StatementUse use(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(s, rc, text);
}

std::vector<TableEntry> SqliteDatabase::Tables() {
    EnsureSnapshot();
    std::vector<TableEntry> out;
    auto* s = Prepare(
        "SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY rowid");
    StatementUse use(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        std::string kind = type == "view"                          ? "VIEW"
                           : CaseFold(name).starts_with("sqlite_") ? "SYSTEM TABLE"
                                                                   : "TABLE";
        out.push_back({std::move(name), std::move(kind)});
    }
    if (rc != SQLITE_DONE) ThrowSqlite(db_.get(), rc, "Tabellenliste");
    return out;
}

void SqliteDatabase::NoticeOutsideChanges() {
    auto* s = Prepare("PRAGMA data_version");
    StatementUse use(s);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) ThrowSqlite(db_.get(), rc, "data_version");
    auto version = sqlite3_column_int64(s, 0);
    if (version != dataVersion_) {
        if (dataVersion_ != -1) {
            // Another process wrote: hashes and cached rows may be stale.
            for (auto& [_, t] : tables_) {
                t->hashes.clear();
                t->lastHash = nullptr;
            }
            ++generation_;
        }
        dataVersion_ = version;
    }
}

SqliteTable& SqliteDatabase::Table(const std::string& name) {
    // A run names one table in every statement; descriptions are never dropped.
    if (lastTable_ && name == lastTableName_) return *lastTable_;
    auto key = CaseFold(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) {
        lastTableName_ = name;
        lastTable_ = it->second.get();
        return *it->second;
    }

    auto t = std::make_unique<SqliteTable>();
    {
        auto* s = Prepare(
            "SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ?1 "
            "COLLATE NOCASE");
        StatementUse use(s);
        sqlite3_bind_text(s, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_ROW) ThrowNoTable(name);
        t->name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) == "view") {
            throw DataError(errc::kSyntax, "'" + t->name +
                                               "' ist eine Sicht und kann nicht abgeglichen "
                                               "werden / a view cannot be reconciled");
        }
    }
    struct Column {
        std::string name, type;
        bool notNull;
        int pk;
    };
    std::vector<Column> columns;
    {
        auto* s = Prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        StatementUse use(s);
        sqlite3_bind_text(s, 1, t->name.c_str(), -1, SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto text = [&](int i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                return std::string(p ? p : "");
            };
            columns.push_back(
                {text(0), text(1), sqlite3_column_int(s, 2) != 0, sqlite3_column_int(s, 3)});
        }
        if (rc != SQLITE_DONE) ThrowSqlite(db_.get(), rc, "Tabellenbeschreibung");
    }
    if (columns.empty()) ThrowNoTable(name);
    {
        // Keysets are row ids; a table without them cannot be walked and written safely.
        sqlite3_stmt* probe = nullptr;
        std::string text = "SELECT rowid FROM " + QuoteIdentifier(t->name) + " LIMIT 0";
        int rc = sqlite3_prepare_v2(db_.get(), text.c_str(), -1, &probe, nullptr);
        StatementHandle guard(probe);
        if (rc != SQLITE_OK) {
            throw DataError(errc::kSyntax, "'" + t->name +
                                               "' ist eine Sicht oder eine Tabelle ohne rowid; "
                                               "sie kann nicht abgeglichen werden / views and "
                                               "tables WITHOUT ROWID cannot be reconciled");
        }
    }
    int pkCount = static_cast<int>(
        std::count_if(columns.begin(), columns.end(), [](const Column& c) { return c.pk > 0; }));
    for (const auto& c : columns) {
        bool alias = pkCount == 1 && c.pk == 1 && CaseFold(c.type) == "integer";
        t->fields.push_back(MapSqliteColumn(c.name, c.type, c.notNull, alias));
        t->foldedNames.push_back(CaseFold(c.name));
        t->notNull.push_back(c.notNull);
        t->indexed.push_back(alias);
        if (!t->selectColumns.empty()) t->selectColumns += ", ";
        t->selectColumns += QuoteIdentifier(c.name);
    }
    {
        auto* s = Prepare(
            "SELECT ii.cid FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
            "WHERE il.partial = 0 AND ii.seqno = 0");
        StatementUse use(s);
        sqlite3_bind_text(s, 1, t->name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
            int cid = sqlite3_column_int(s, 0);
            if (cid >= 0 && cid < static_cast<int>(t->indexed.size())) t->indexed[cid] = true;
        }
    }
    return *tables_.emplace(key, std::move(t)).first->second;
}

SharedRow SqliteDatabase::FetchRow(SqliteTable& t, std::int64_t rowId) {
    if (cachedValues_ && cachedTable_ == &t && cachedRow_ == rowId &&
        cachedGeneration_ == generation_) {
        return cachedValues_;
    }
    EnsureSnapshot();
    const std::int64_t previous = t.lastRead;
    t.lastRead = rowId;
    std::shared_ptr<Row> out;
    if (rowId > previous && rowId - previous <= kScanReach) {
        if (auto scanned = ScanTo(t, rowId)) out = std::move(*scanned);
    }
    if (!out) {
        if (auto fed = ReadThroughFeed(t, rowId)) {
            if (!*fed) return nullptr;
            out = std::move(*fed);
        }
    }
    if (!out) {
        if (!t.readRow) {
            t.readRow = Prepare("SELECT " + t.selectColumns + " FROM " + QuoteIdentifier(t.name) +
                                " WHERE rowid = ?1");
        }
        auto* s = t.readRow;
        StatementUse use(s);
        sqlite3_bind_int64(s, 1, rowId);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return nullptr;
        if (rc != SQLITE_ROW) ThrowSqlite(db_.get(), rc, "Lesen / read");
        out = RowFrom(t, s, 0);
    }
    cachedTable_ = &t;
    cachedRow_ = rowId;
    cachedGeneration_ = generation_;
    cachedValues_ = out;
    return out;
}

std::shared_ptr<Row> SqliteDatabase::RowFrom(SqliteTable& t, sqlite3_stmt* s, int first) {
    // Rows are read by the million: the last one's storage serves again once
    // no cursor holds it, so a read allocates nothing in the common case.
    std::shared_ptr<Row> out;
    if (cachedValues_ && cachedValues_.use_count() == 1) {
        out = std::move(cachedValues_);
        cachedTable_ = nullptr;
    } else {
        out = std::make_shared<Row>();
    }
    out->resize(t.fields.size());
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        ReadCellInto(s, first + static_cast<int>(i), t.fields[i], (*out)[i]);
    }
    return out;
}

std::optional<std::shared_ptr<Row>> SqliteDatabase::ScanTo(SqliteTable& t, std::int64_t rowId) {
    if (!t.scanRows) {
        t.scanRows = Prepare("SELECT rowid, " + t.selectColumns + " FROM " +
                             QuoteIdentifier(t.name) + " WHERE rowid >= ?1 ORDER BY rowid");
    }
    sqlite3_stmt* s = t.scanRows;
    if (!t.scanActive || t.scanAt >= rowId) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, rowId);
        t.scanActive = true;
    }
    for (std::int64_t step = 0; step <= kScanReach; ++step) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
            t.scanActive = false;
            sqlite3_reset(s);
            if (rc == SQLITE_DONE) return std::nullopt;
            ThrowSqlite(db_.get(), rc, "Lesen / read");
        }
        t.scanAt = sqlite3_column_int64(s, 0);
        if (t.scanAt == rowId) return RowFrom(t, s, 1);
        // Past it: the row may be gone; the seek below says so for certain.
        if (t.scanAt > rowId) return std::nullopt;
    }
    return std::nullopt;
}

void SqliteDatabase::StopScans() noexcept {
    // A statement left stepping would hold the read lock and could see writes
    // of this connection half-way.
    for (auto& [_, t] : tables_) {
        if (t->scanActive) {
            sqlite3_reset(t->scanRows);
            t->scanActive = false;
        }
        if (t->feedActive) {
            sqlite3_reset(t->feedRows);
            t->feedActive = false;
        }
    }
}

std::optional<std::shared_ptr<Row>> SqliteDatabase::ReadThroughFeed(SqliteTable& t,
                                                                    std::int64_t rowId) {
    if (feedUsable_ == -1) {
        // A table of the file by the feed's name would be joined instead of it.
        auto* s = Prepare("SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
        StatementUse use(s);
        sqlite3_bind_text(s, 1, SqliteRowFeed::kName, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowSqlite(db_.get(), rc, "Lesen / read");
        feedUsable_ = rc == SQLITE_DONE ? 1 : 0;
    }
    if (feedUsable_ == 0) return std::nullopt;
    if (!t.feedRows) {
        std::string text = "SELECT feldwerk_f.id";
        for (const auto& f : t.fields) text += ", feldwerk_t." + QuoteIdentifier(f.name);
        text += std::string(" FROM ") + SqliteRowFeed::kName + " AS feldwerk_f CROSS JOIN " +
                QuoteIdentifier(t.name) + " AS feldwerk_t ON feldwerk_t.rowid = feldwerk_f.id";
        t.feedRows = Prepare(text);
    }
    sqlite3_stmt* s = t.feedRows;
    feed_.Offer(rowId);
    if (!t.feedActive) {
        sqlite3_reset(s);
        t.feedActive = true;
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && sqlite3_column_int64(s, 0) == rowId) return RowFrom(t, s, 1);
    // The row is gone (or the join went another way): the feed starts afresh.
    t.feedActive = false;
    sqlite3_reset(s);
    std::int64_t untaken = 0;
    feed_.Take(untaken);
    if (rc == SQLITE_DONE) return std::shared_ptr<Row>();
    if (rc == SQLITE_ROW) return std::nullopt;
    ThrowSqlite(db_.get(), rc, "Lesen / read");
}

KeyHashIndex& SqliteDatabase::Hash(SqliteTable& t, const std::vector<std::size_t>& columns) {
    if (t.lastHash && t.lastHash->columns == columns) return t.lastHash->index;
    auto key = ColumnList(columns);
    auto it = t.hashes.find(key);
    if (it != t.hashes.end()) {
        t.lastHash = &it->second;
        return it->second.index;
    }
    std::string text = "SELECT feldwerk_scan(rowid";
    for (auto c : columns) text += ", " + QuoteIdentifier(t.fields[c].name);
    text += ") FROM " + QuoteIdentifier(t.name);
    KeyHashIndex index;
    std::vector<Value> cells(columns.size());
    ScanAll(text, [&](sqlite3_value** argv) {
        const auto hash = KeyHashOf(
            columns.size(),
            [&](std::size_t k) -> const Value& {
                ReadValueInto(argv[k + 1], t.fields[columns[k]], cells[k]);
                return cells[k];
            },
            keyScratch_);
        if (hash) index.AddBuilt(*hash, sqlite3_value_int64(argv[0]));
    });
    index.Seal();
    ColumnHash& built = t.hashes.emplace(key, ColumnHash{columns, std::move(index)}).first->second;
    t.lastHash = &built;
    return built.index;
}

void SqliteDatabase::FilterRows(SqliteTable& t, sqlite3_stmt* s, const std::vector<Probe>& probes,
                                RowIds& rows) {
    // s yields rowid and then the condition columns in the order of probes.
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        bool all = true;
        for (std::size_t k = 0; k < probes.size() && all; ++k) {
            Value v = ReadCell(s, static_cast<int>(k + 1), t.fields[probes[k].column]);
            all = sql::Meets(v, probes[k].op, probes[k].literal);
        }
        if (all) rows.push_back(sqlite3_column_int64(s, 0));
    }
    if (rc != SQLITE_DONE) ThrowSqlite(db_.get(), rc, "Abfrage / query");
}

const std::shared_ptr<RowIds>& SqliteDatabase::MatchingRows(
    SqliteTable& t, const std::vector<sql::Condition>& where) {
    // A run counts the rows of the query it has just opened; the same
    // conditions on an unchanged file give the same rows.
    if (memoTable_ == &t && memoGeneration_ == generation_ && memoWhere_ == where) return memoRows_;
    memoTable_ = nullptr;  // until FindRows has succeeded
    // The last rows' storage serves again once no record set holds them.
    if (memoRows_ && memoRows_.use_count() == 1) {
        memoRows_->clear();
    } else {
        memoRows_ = std::make_shared<RowIds>();
    }
    FindRows(t, where, *memoRows_);
    memoTable_ = &t;
    memoGeneration_ = generation_;
    memoWhere_ = where;
    return memoRows_;
}

void SqliteDatabase::FindRows(SqliteTable& t, const std::vector<sql::Condition>& where,
                              RowIds& rows) {
    std::vector<Probe>& probes = probes_;
    probes.clear();
    for (const auto& c : where) {
        const std::size_t column = FieldIndex(t, c.column);
        probes.push_back({column, c.op, sql::ConditionValue(c, t.fields[column])});
        // Null never meets a condition.
        if (probes.back().literal.IsNull()) return;
    }
    auto head = [&] {
        std::string text = "SELECT rowid";
        for (const auto& p : probes) text += ", " + QuoteIdentifier(t.fields[p.column].name);
        return text + " FROM " + QuoteIdentifier(t.name);
    };

    // A number key with an index: let SQLite's index find the candidates.
    for (const auto& p : probes) {
        const auto& f = t.fields[p.column];
        if (p.op != sql::Condition::Op::Equal || !t.indexed[p.column] || !IsNumberType(f.type)) {
            continue;
        }
        auto* s = Prepare(head() + " WHERE " + QuoteIdentifier(f.name) + " = ?1");
        StatementUse use(s);
        BindCell(s, 1, p.literal, f);
        return FilterRows(t, s, probes, rows);
    }

    std::vector<std::size_t>& eqColumns = eqColumns_;
    eqColumns.clear();
    KeyHasher hasher;
    for (const auto& p : probes) {
        if (p.op == sql::Condition::Op::Equal) {
            eqColumns.push_back(p.column);
            keyScratch_.clear();
            AppendEqualityKey(keyScratch_, p.literal);
            hasher.Add(keyScratch_);
        }
    }
    if (probes.empty()) {
        // Every row: the keyset of a whole table, gathered inside SQLite. In
        // row id order: SQLite would walk its smallest index instead, and an
        // index added to the file would renumber the records.
        ScanAll("SELECT feldwerk_scan(rowid) FROM " + QuoteIdentifier(t.name) + " NOT INDEXED",
                [&](sqlite3_value** argv) { rows.push_back(sqlite3_value_int64(argv[0])); });
        return;
    }
    if (eqColumns.empty()) {
        // Only LIKE conditions: they need every row, in the table's own order.
        auto* s = Prepare(head() + " NOT INDEXED");
        StatementUse use(s);
        return FilterRows(t, s, probes, rows);
    }
    Hash(t, eqColumns).Candidates(hasher.Value(), candidates_);
    for (auto rowId : candidates_) {
        const SharedRow values = FetchRow(t, rowId);
        if (!values) continue;  // rolled back or deleted since
        bool all = true;
        for (std::size_t k = 0; k < probes.size() && all; ++k) {
            all = sql::Meets((*values)[probes[k].column], probes[k].op, probes[k].literal);
        }
        if (all) rows.push_back(rowId);
    }
}

std::int64_t SqliteDatabase::CountIn(SqliteTable& t, const std::vector<sql::Condition>& where) {
    // The count of a whole table just opened: counting it inside SQLite
    // would walk every page into the cache (a fifth more peak memory in a run).
    if (where.empty() && memoTable_ == &t && memoGeneration_ == generation_ && memoWhere_.empty()) {
        return static_cast<std::int64_t>(memoRows_->size());
    }
    if (where.empty()) {
        auto* s = Prepare("SELECT count(*) FROM " + QuoteIdentifier(t.name));
        StatementUse use(s);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) ThrowSqlite(db_.get(), rc, "Zählen / count");
        return sqlite3_column_int64(s, 0);
    }
    return static_cast<std::int64_t>(MatchingRows(t, where)->size());
}

std::int64_t SqliteDatabase::CountRows(const sql::Statement& statement) {
    EnsureSnapshot();
    return CountIn(Table(statement.table), statement.where);
}

std::unique_ptr<Cursor> SqliteDatabase::Execute(const sql::Statement& statement) {
    EnsureSnapshot();
    SqliteTable& t = Table(statement.table);
    switch (statement.kind) {
        case sql::Statement::Kind::Select: {
            return std::make_unique<SqliteCursor>(*this, t, MatchingRows(t, statement.where));
        }
        case sql::Statement::Kind::Count:
            return MemoryCursor::CountResult(statement.countAlias, CountIn(t, statement.where));
        case sql::Statement::Kind::Insert: {
            ColumnValues values;
            for (std::size_t k = 0; k < statement.columns.size(); ++k) {
                const std::size_t column = FieldIndex(t, statement.columns[k]);
                values.emplace_back(column,
                                    sql::LiteralValue(statement.values[k], t.fields[column]));
            }
            InsertRow(t, values);
            return nullptr;
        }
    }
    return nullptr;
}

void SqliteDatabase::BeforeWrite() {
    StopScans();
    if (readOnly_) {
        throw DataError(errc::kReadOnly,
                        "Die Datenbank ist schreibgeschützt geöffnet / the database is opened "
                        "read-only");
    }
    // The rest of a record whose group is gone would be written on its own.
    if (recordOpen_ && NoticeLostGroup()) throw *tally_.lastLoss;
    // A read transaction turned into a write one could not wait for another
    // writer; the write goes alone instead.
    EndSnapshot();
}

void SqliteDatabase::StartTransaction(const char* begin) {
    StopScans();
    Exec(begin);
    // The first read takes the file's lock; only then is data_version current.
    auto* s = Prepare("SELECT 1 FROM sqlite_schema LIMIT 1");
    {
        StatementUse use(s);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowSqlite(db_.get(), rc, "Lesen / read");
    }
    NoticeOutsideChanges();
}

void SqliteDatabase::EnsureSnapshot() {
    if (inGroup_) return;
    // Reads come in the hundred thousands; the clock is asked every few of them.
    if (snapshot_ && ++readsSinceClock_ < kReadsPerClock) return;
    readsSinceClock_ = 0;
    auto now = std::chrono::steady_clock::now();
    if (snapshot_ && now - snapshotStart_ < kSnapshotInterval) return;
    EndSnapshot();
    StartTransaction("BEGIN");
    snapshot_ = true;
    snapshotStart_ = now;
}

void SqliteDatabase::EndSnapshot() {
    StopScans();
    if (!snapshot_) return;
    snapshot_ = false;
    Exec("COMMIT");
}

void SqliteDatabase::AfterWrite() {
    ++generation_;
    if (recordOpen_) {
        recordDirty_ = true;
    } else if (inGroup_) {
        // A write outside any record stands alone: commit it at once.
        Commit();
    }
}

void SqliteDatabase::Reindex(SqliteTable& t, std::int64_t rowId, const ColumnValues* changed,
                             const Row* before) {
    const auto touched = [&](const std::vector<std::size_t>& cols) {
        if (!changed) return true;
        return std::any_of(changed->begin(), changed->end(), [&](const auto& cv) {
            return std::find(cols.begin(), cols.end(), cv.first) != cols.end() &&
                   !(before &&
                     ReadsBackUnchanged((*before)[cv.first], cv.second, t.fields[cv.first].type));
        });
    };
    if (std::none_of(t.hashes.begin(), t.hashes.end(),
                     [&](const auto& entry) { return touched(entry.second.columns); }))
        return;
    // Reading the row may start a snapshot that finds another program's write
    // and drops every hash: read it before walking them.
    const SharedRow row = FetchRow(t, rowId);
    if (!row) return;
    const Row& values = *row;
    for (auto& [_, h] : t.hashes) {
        const auto& cols = h.columns;
        if (!touched(cols)) continue;
        const auto hash = KeyHashOf(
            cols.size(), [&](std::size_t k) -> const Value& { return values[cols[k]]; },
            keyScratch_);
        // The old entry stays: look-ups check every candidate anyway. A key
        // written unchanged is found under its hash already.
        if (!hash) continue;
        h.index.Candidates(*hash, candidates_);
        if (!std::binary_search(candidates_.begin(), candidates_.end(), rowId))
            h.index.Add(*hash, rowId);
    }
}

void SqliteDatabase::UpdateRow(SqliteTable& t, std::int64_t rowId, const ColumnValues& changes) {
    BeforeWrite();
    if (changes.empty()) return;
    // The row as read last, while nothing has changed since: its keys are in the hashes.
    const SharedRow before = cachedValues_ && cachedTable_ == &t && cachedRow_ == rowId &&
                                     cachedGeneration_ == generation_
                                 ? cachedValues_
                                 : nullptr;
    std::string text = "UPDATE " + QuoteIdentifier(t.name) + " SET ";
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const auto& [c, v] = changes[k];
        if (v.IsNull() && t.notNull[c]) {
            throw DataError(errc::kNullNotAllowed, "Das Feld '" + t.fields[c].name +
                                                       "' darf nicht leer sein / the field '" +
                                                       t.fields[c].name + "' cannot be empty");
        }
        if (k) text += ", ";
        text += QuoteIdentifier(t.fields[c].name) + " = ?" + std::to_string(k + 1);
    }
    text += " WHERE rowid = ?" + std::to_string(changes.size() + 1);
    auto* s = Prepare(text);
    {
        StatementUse use(s);
        for (std::size_t k = 0; k < changes.size(); ++k) {
            BindCell(s, static_cast<int>(k + 1), changes[k].second, t.fields[changes[k].first]);
        }
        sqlite3_bind_int64(s, static_cast<int>(changes.size() + 1), rowId);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) Fail(s, rc, "Ändern / update");
        if (sqlite3_changes(db_.get()) != 1) {
            throw DataError(errc::kNoCurrentRecord,
                            "Der Datensatz wurde gelöscht / the record has been deleted");
        }
    }
    AfterWrite();
    Reindex(t, rowId, &changes, before.get());
}

std::int64_t SqliteDatabase::InsertRow(SqliteTable& t, const ColumnValues& values) {
    BeforeWrite();
    std::string text = "INSERT INTO " + QuoteIdentifier(t.name);
    if (values.empty()) {
        text += " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (std::size_t k = 0; k < values.size(); ++k) {
            const auto& [c, v] = values[k];
            if (v.IsNull() && t.notNull[c]) {
                throw DataError(errc::kNullNotAllowed, "Das Feld '" + t.fields[c].name +
                                                           "' darf nicht leer sein / the field '" +
                                                           t.fields[c].name + "' cannot be empty");
            }
            if (k) {
                names += ", ";
                marks += ", ";
            }
            names += QuoteIdentifier(t.fields[c].name);
            marks += "?" + std::to_string(k + 1);
        }
        text += " (" + names + ") VALUES (" + marks + ")";
    }
    auto* s = Prepare(text);
    std::int64_t rowId = 0;
    {
        StatementUse use(s);
        for (std::size_t k = 0; k < values.size(); ++k) {
            BindCell(s, static_cast<int>(k + 1), values[k].second, t.fields[values[k].first]);
        }
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) Fail(s, rc, "Anfügen / insert");
        rowId = sqlite3_last_insert_rowid(db_.get());
    }
    AfterWrite();
    Reindex(t, rowId, nullptr, nullptr);
    return rowId;
}

void SqliteDatabase::Fail(sqlite3_stmt* s, int rc, std::string_view what) {
    // A statement left halted could keep the group's rollback from running.
    sqlite3_reset(s);
    try {
        ThrowSqlite(db_.get(), rc, what);
    } catch (const DataError& e) {
        // A full disk or an I/O error may make SQLite roll back the whole group.
        if (inGroup_ && sqlite3_get_autocommit(db_.get())) LoseGroup(e);
        throw;
    }
}

void SqliteDatabase::LoseGroup(const DataError& cause) {
    StopScans();
    // Whatever SQLite kept of the group goes too, so that its fate is known.
    if (!sqlite3_get_autocommit(db_.get())) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    inGroup_ = false;
    recordOpen_ = false;
    recordDirty_ = false;
    ++generation_;
    tally_.Lost(cause);
}

bool SqliteDatabase::NoticeLostGroup() {
    if (!inGroup_ || !sqlite3_get_autocommit(db_.get())) return false;
    LoseGroup(DataError(errc::kCannotOpen,
                        "SQLite hat nach einem Fehler die Sätze seit dem letzten Speichern "
                        "zurückgenommen / after an error SQLite rolled back the records since "
                        "the last save"));
    return true;
}

void SqliteDatabase::CommitGroup() {
    try {
        Exec("COMMIT");
    } catch (const DataError& e) {
        if (inGroup_) LoseGroup(e);
        throw;
    }
    inGroup_ = false;
    tally_.Committed();
}

void SqliteDatabase::BeginRecord() {
    NoticeLostGroup();
    if (recordOpen_) ReleaseRecord();
    if (!inGroup_ && !readOnly_) {
        EndSnapshot();
        StartTransaction("BEGIN IMMEDIATE");
        inGroup_ = true;
        groupStart_ = std::chrono::steady_clock::now();
    }
    if (readOnly_) return;
    Exec("SAVEPOINT feldwerk_record");
    recordOpen_ = true;
    recordDirty_ = false;
}

void SqliteDatabase::ReleaseRecord() {
    if (!recordOpen_) return;
    if (NoticeLostGroup()) {
        ++tally_.lost;  // the record went with its group
        throw *tally_.lastLoss;
    }
    Exec("RELEASE feldwerk_record");
    recordOpen_ = false;
    tally_.Released();
    if (std::chrono::steady_clock::now() - groupStart_ >= kCommitInterval) Commit();
}

void SqliteDatabase::RollbackRecord() {
    NoticeLostGroup();
    if (!recordOpen_) return;
    StopScans();
    Exec("ROLLBACK TO feldwerk_record");
    Exec("RELEASE feldwerk_record");
    recordOpen_ = false;
    ++generation_;
}

void SqliteDatabase::Commit() {
    StopScans();
    EndSnapshot();
    NoticeLostGroup();
    if (!inGroup_) return;
    if (recordOpen_) {
        // Half a record never reaches the file; an untouched one can be reopened.
        if (recordDirty_) return;
        Exec("RELEASE feldwerk_record");
        recordOpen_ = false;
        try {
            CommitGroup();
        } catch (const DataError&) {
            // The caller goes on writing its record: in a group of its own.
            try {
                BeginRecord();
            } catch (const DataError&) {
            }
            throw;
        }
        BeginRecord();
        return;
    }
    CommitGroup();
}

}  // namespace feldwerk::data
