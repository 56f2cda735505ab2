#include "data/jet/JetEngine.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "data/jet/AccessWriter.h"
#include "data/jet/JetConnection.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/jet/PageFile.h"
#include "data/jet/QuietStdout.h"
#include "data/jet/SortOrderEncoder.h"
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

// What writes the file, and its text keys; or why nothing may write it.
struct Writing {
    std::unique_ptr<jet::SortOrderEncoder> keys;
    std::unique_ptr<jet::AccessWriter> writer;
    std::optional<DataError> refusal;
};

Writing OpenWriter(const OpenRequest& request) {
    const std::string& path = request.database;
    Writing w;
    if (!request.readWrite) {
        w.refusal = DataError(errc::kReadOnly, "Die Datenbank '" + path +
                                                   "' ist nur zum Lesen geöffnet / The database '" +
                                                   path + "' is opened for reading only");
        return w;
    }
    try {
        std::vector<std::uint8_t> page0(0x18 + 128);
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(page0.data()), static_cast<std::streamsize>(page0.size()));
        if (in.gcount() != static_cast<std::streamsize>(page0.size())) NotReadable(path);
        const auto header = jet::PageFile::ReadHeader(page0, path);
        w.keys = std::make_unique<jet::SortOrderEncoder>(
            header.format, jet::SortOrderId{header.sortOrder, header.sortVersion});
        jet::WriterOptions options;
        options.textKeys = w.keys.get();
        // The connection commits its groups itself, as its tally needs.
        options.commitInterval = std::chrono::hours(24 * 365);
        w.writer = jet::AccessWriter::Open(path, options);
    } catch (const DataError& e) {
        w.writer.reset();
        w.refusal =
            e.Number() == errc::kLocked
                ? e
                : DataError(errc::kReadOnly, "Die Datenbank '" + path +
                                                 "' kann nicht geschrieben werden / The "
                                                 "database '" +
                                                 path + "' cannot be written: " + e.Description());
    }
    return w;
}

}  // namespace

std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest& request) {
    JetHeader header = JetHeader::Read(request.database);
    header.CheckPassword(request.password);
    // An interrupted commit is undone before anything reads the file.
    jet::AccessWriter::RecoverJournal(request.database);
    if (!CatalogueReadableInChild(request.database)) NotReadable(request.database);
    MdbHandlePtr mdb;
    {
        const QuietStdout quiet;
        // libmdb only reads; the engine's own writer writes.
        mdb.reset(mdb_open(request.database.c_str(), MDB_NOFLAGS));
        if (!mdb || !CatalogTableReadable(*mdb) || !mdb_read_catalog(mdb.get(), MDB_ANY)) {
            NotReadable(request.database);
        }
    }
    Writing w = OpenWriter(request);
    return std::make_unique<JetConnection>(request.database, std::move(mdb), std::move(header),
                                           std::move(w.keys), std::move(w.writer),
                                           std::move(w.refusal));
}

}  // namespace feldwerk::data
