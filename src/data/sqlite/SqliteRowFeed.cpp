/*
 * Hands SQLite one row id per step through a virtual table, so that a running statement can be
 * steered to its next row. The feed's pointer travels from Register through the module's aux
 * argument into the connected table, where the cursor reaches it. Filter starts a scan and Next
 * continues it, and both take the id offered last. An id must therefore be offered before each
 * step, because a scan that finds none waiting ends.
 */
#include "data/sqlite/SqliteRowFeed.h"

namespace feldwerk::data {
namespace {

struct FeedCursor {
    sqlite3_vtab_cursor base;  // first, as SQLite requires
    std::int64_t rowId;
    bool eof;
};

// The feed is kept in a vtab of our own making, right behind SQLite's part.
struct FeedTable {
    sqlite3_vtab base;
    SqliteRowFeed* feed;
};

// The table object comes from sqlite3_malloc because Disconnect releases it with sqlite3_free.
int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(id INTEGER)");
    if (rc != SQLITE_OK) return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    auto* table = static_cast<FeedTable*>(sqlite3_malloc(sizeof(FeedTable)));
    if (!table) return SQLITE_NOMEM;
    table->base = sqlite3_vtab{};
    table->feed = static_cast<SqliteRowFeed*>(aux);
    *out = &table->base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table) {
    sqlite3_free(table);
    return SQLITE_OK;
}

// No constraint is claimed, so SQLite checks them itself. The low cost and single row favour the
// feed as the outer loop of a join.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = static_cast<FeedCursor*>(sqlite3_malloc(sizeof(FeedCursor)));
    if (!cursor) return SQLITE_NOMEM;
    *cursor = FeedCursor{};
    cursor->eof = true;
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
    sqlite3_free(cursor);
    return SQLITE_OK;
}

// Taking consumes the offer, so a second call without a new Offer sets eof and leaves rowId
// unchanged.
int Next(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<FeedCursor*>(base);
    SqliteRowFeed* feed = reinterpret_cast<FeedTable*>(base->pVtab)->feed;
    cursor->eof = !feed->Take(cursor->rowId);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**) {
    return Next(base);
}

int Eof(sqlite3_vtab_cursor* base) {
    return reinterpret_cast<FeedCursor*>(base)->eof ? 1 : 0;
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int) {
    sqlite3_result_int64(context, reinterpret_cast<FeedCursor*>(base)->rowId);
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    *out = reinterpret_cast<FeedCursor*>(base)->rowId;
    return SQLITE_OK;
}

sqlite3_module MakeModule() {
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr;  // eponymous only: used by its name, never created
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xDestroy = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = Column;
    m.xRowid = Rowid;
    return m;
}

const sqlite3_module kModule = MakeModule();

}  // namespace

// SQLite keeps this as a raw pointer, and the null destructor leaves ownership with the caller.
int SqliteRowFeed::Register(sqlite3* db) {
    return sqlite3_create_module_v2(db, kName, &kModule, this, nullptr);
}

}  // namespace feldwerk::data
