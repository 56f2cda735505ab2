#include "data/jet/JetEngine.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "data/jet/JetConnection.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/jet/QuietStdout.h"
#include "data/values/DataError.h"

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

// Reads the catalogue and every table definition, as opening and listing do.
bool CatalogueReadable(const std::string& path) {
    MdbHandlePtr mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb || !CatalogTableReadable(*mdb) || !mdb_read_catalog(mdb.get(), MDB_ANY)) return false;
    for (unsigned i = 0; i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE) continue;
        MdbTablePtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get())) return false;
    }
    return true;
}

// libmdb can loop for ever, crash, or print page dumps while it reads the
// catalogue of some damaged files. A child process reads it first, so that
// such a file only fails to open.
bool CatalogueReadableInChild(const std::string& path) {
    constexpr auto kLimit = std::chrono::seconds(5);
    const pid_t pid = ::fork();
    if (pid < 0) return true;  // no probe possible: libmdb's own checks must do
    if (pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::_exit(CatalogueReadable(path) ? 0 : 1);
    }
    const auto until = std::chrono::steady_clock::now() + kLimit;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

}  // namespace

std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest& request) {
    JetHeader header = JetHeader::Read(request.database);
    header.CheckPassword(request.password);
    if (!CatalogueReadableInChild(request.database)) NotReadable(request.database);
    MdbHandlePtr mdb;
    {
        const QuietStdout quiet;
        // Read-only whatever the request asks: writing Access files is not offered.
        mdb.reset(mdb_open(request.database.c_str(), MDB_NOFLAGS));
        if (!mdb || !CatalogTableReadable(*mdb) || !mdb_read_catalog(mdb.get(), MDB_ANY)) {
            NotReadable(request.database);
        }
    }
    return std::make_unique<JetConnection>(std::move(mdb), std::move(header));
}

}  // namespace feldwerk::data
