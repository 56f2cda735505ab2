#include "data/JetEngine.h"

#include "data/DataError.h"
#include "data/JetConnection.h"
#include "data/JetHeader.h"
#include "data/JetLibmdb.h"

namespace feldwerk::data {

std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest& request) {
    JetHeader header = JetHeader::Read(request.database);
    header.CheckPassword(request.password);
    // Read-only whatever the request asks: writing Access files is not offered.
    MdbHandlePtr mdb(mdb_open(request.database.c_str(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_ANY)) {
        throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + request.database +
                                                 "' / Unrecognized database format '" +
                                                 request.database + "'");
    }
    return std::make_unique<JetConnection>(std::move(mdb), std::move(header));
}

}  // namespace feldwerk::data
