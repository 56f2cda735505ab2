/*
 * Lists and queries the tables of an open libmdb handle. Execute gets its table from Table, which
 * loads it on first use and keeps it in tables_, then filters the rows in memory and returns
 * either their count or a cursor over them. A name that leads to no readable table ends in a
 * DataError, and nothing is kept for it.
 */
#include "data/jet/JetConnection.h"

#include <cstring>

#include "data/engine/MemoryCursor.h"
#include "data/jet/JetCursor.h"
#include "data/jet/JetTableLoader.h"
#include "data/jet/QuietStdout.h"
#include "data/values/DataError.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {

namespace {

// Jet marks system objects with either of these flag bits.
constexpr int kSystemFlags = static_cast<int>(0x80000002u);

// The pointers refer to entries owned by the handle's catalogue, so they must not be freed here or
// used after it is gone. Without a catalogue the list is empty.
std::vector<MdbCatalogEntry*> Catalog(MdbHandle& mdb) {
    std::vector<MdbCatalogEntry*> entries;
    if (!mdb.catalog) return entries;
    for (unsigned i = 0; i < mdb.catalog->len; ++i) {
        entries.push_back(static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.catalog, i)));
    }
    return entries;
}

// Either sign is enough: an entry with clear flags named msysobjects still counts, since the
// prefix is compared without regard to case.
bool IsSystem(const MdbCatalogEntry& entry) {
    return (entry.flags & kSystemFlags) != 0 ||
           g_ascii_strncasecmp(entry.object_name, "MSys", 4) == 0;
}

[[noreturn]] void NoSuchTable(const std::string& name, const std::string& why = {}) {
    throw DataError(errc::kNoSuchTable, "Die Tabelle oder Abfrage '" + name +
                                            "' wurde nicht gefunden" + why +
                                            " / The table or query '" + name + "' was not found");
}

// libmdb skips a catalogue row it cannot decode, and says so only on the
// standard error. The catalogue table's own row count shows the loss.
bool CatalogueIsWhole(MdbHandle& mdb) {
    // The entry is filled in by hand because the catalogue being checked may have lost that very
    // row.
    MdbCatalogEntry entry{};
    entry.mdb = &mdb;
    g_strlcpy(entry.object_name, "MSysObjects", sizeof entry.object_name);
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    MdbTablePtr table(mdb_read_table(&entry));
    // 40 rows against 38 catalogue entries means two were lost. A table that cannot be read also
    // counts as not whole.
    return table && mdb.catalog && table->num_rows <= mdb.catalog->len;
}

}  // namespace

JetConnection::JetConnection(MdbHandlePtr mdb, JetHeader header)
    : mdb_(std::move(mdb)), header_(std::move(header)) {}

std::vector<TableEntry> JetConnection::Tables() {
    std::vector<TableEntry> list;
    for (const MdbCatalogEntry* entry : Catalog(*mdb_)) {
        switch (entry->object_type) {
            case MDB_TABLE:
                list.push_back({entry->object_name, IsSystem(*entry) ? "SYSTEM TABLE" : "TABLE"});
                break;
            case MDB_LINKED_TABLE:
                list.push_back({entry->object_name, "LINK"});
                break;
            case MDB_QUERY:
                // Hidden queries behind forms and reports are not listed.
                if (!IsSystem(*entry)) list.push_back({entry->object_name, "VIEW"});
                break;
            default:
                break;
        }
    }
    return list;
}

std::shared_ptr<JetTable> JetConnection::Table(const std::string& name) {
    // Cache and catalogue are both searched by the folded name, so Kunden and KUNDEN share one
    // loaded table.
    const std::string key = CaseFold(name);
    if (auto found = tables_.find(key); found != tables_.end()) return found->second;
    for (MdbCatalogEntry* entry : Catalog(*mdb_)) {
        if (CaseFold(entry->object_name) != key) continue;
        if (entry->object_type == MDB_TABLE) {
            // Stays in force until the return, so it covers the whole load. If loading throws,
            // nothing is cached and the next call tries again.
            const QuietStdout quiet;
            auto table = LoadJetTable(*mdb_, *entry, header_);
            tables_.emplace(key, table);
            return table;
        }
        // A query or link of this name ends the search with its reason; an entry of another kind,
        // such as a form, is passed over and the search goes on.
        if (entry->object_type == MDB_QUERY) {
            NoSuchTable(name, " (gespeicherte Abfragen werden nicht ausgeführt)");
        }
        if (entry->object_type == MDB_LINKED_TABLE) {
            NoSuchTable(name, " (verknüpfte Tabellen werden nicht gelesen)");
        }
    }
    // Asked only after a failed search, as it reads the catalogue table's definition again, and
    // before the plain not-found error, which would hide the damage.
    if (!CatalogueIsWhole(*mdb_)) {
        throw DataError(errc::kDamaged,
                        "Der Katalog der Datenbank ist beschädigt; die Tabelle '" + name +
                            "' wurde in seinem lesbaren Teil nicht gefunden / The database's "
                            "catalogue is damaged; the table '" +
                            name + "' was not found in the part that can be read");
    }
    NoSuchTable(name);
}

std::unique_ptr<Cursor> JetConnection::Execute(const sql::Statement& statement) {
    // Comes before the lookup, so an insert into an unknown table reports read-only, not a missing
    // table.
    if (statement.kind == sql::Statement::Kind::Insert) throw JetReadOnlyError();
    auto table = Table(statement.table);
    // Holds row positions in the table, not copies of rows; a count needs only how many there are.
    auto rows = table->Matching(statement.where);
    if (statement.kind == sql::Statement::Kind::Count) {
        return MemoryCursor::CountResult(statement.countAlias,
                                         static_cast<std::int64_t>(rows.size()));
    }
    // The cursor gets its own share of the table along with the positions, which mean nothing
    // without it.
    return std::make_unique<JetCursor>(std::move(table), std::move(rows));
}

std::string JetConnection::VersionText() const {
    return std::string("jet (libmdb ") + mdb_get_version() + ")";
}

}  // namespace feldwerk::data
