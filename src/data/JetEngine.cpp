#include "data/JetEngine.h"

#include <string>

#include "data/DataError.h"
#include "data/JetConnection.h"
#include "data/JetHeader.h"
#include "data/JetLibmdb.h"

namespace feldwerk::data {

namespace {

[[noreturn]] void NotReadable(const std::string& path) {
    throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + path +
                                             "' / Unrecognized database format '" + path + "'");
}

// libmdb reads its catalogue from the table on page 2 and walks that table's
// usage map without checking that it could be read; check it first.
bool CatalogTableReadable(MdbHandle& mdb) {
    MdbCatalogEntry entry{};
    entry.mdb = &mdb;
    g_strlcpy(entry.object_name, "MSysObjects", sizeof entry.object_name);
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    MdbTablePtr table(mdb_read_table(&entry));
    return table && table->usage_map && table->map_sz > 0;
}

}  // namespace

std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest& request) {
    JetHeader header = JetHeader::Read(request.database);
    header.CheckPassword(request.password);
    // Read-only whatever the request asks: writing Access files is not offered.
    MdbHandlePtr mdb(mdb_open(request.database.c_str(), MDB_NOFLAGS));
    if (!mdb || !CatalogTableReadable(*mdb) || !mdb_read_catalog(mdb.get(), MDB_ANY)) {
        NotReadable(request.database);
    }
    return std::make_unique<JetConnection>(std::move(mdb), std::move(header));
}

}  // namespace feldwerk::data
