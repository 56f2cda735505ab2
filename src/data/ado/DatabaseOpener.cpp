/*
 * Turns a request into an open engine by ruling out cases in order. An ODBC text is no path, so it
 * leaves first; stat then sorts out missing, special and empty files, and up to 32 bytes of the
 * head decide the rest. The chosen engine receives the whole request, and its errors pass through.
 */
#include "data/ado/DatabaseOpener.h"

#include <sys/stat.h>
#include <array>
#include <cstring>
#include <fstream>

#include "data/jet/JetEngine.h"
#include "data/odbc/OdbcEngine.h"
#include "data/sqlite/SqliteEngine.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

constexpr std::string_view kOdbcPrefix = "odbc:";

std::string CannotOpen(const std::string& path) {
    return "Die Datei '" + path + "' kann nicht geöffnet werden / the file '" + path +
           "' cannot be opened";
}

}  // namespace

std::unique_ptr<EngineConnection> OpenDatabase(const OpenRequest& request) {
    const std::string& path = request.database;
    if (path.starts_with(kOdbcPrefix)) return OpenOdbcDatabase(request);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        throw DataError(errc::kCannotOpen, CannotOpen(path));
    // What the file is, when it is none of the databases: the message says so.
    if (S_ISDIR(st.st_mode)) {
        throw DataError(errc::kNotADatabase, "'" + path + "' ist ein Ordner, keine Datenbank / '" +
                                                 path + "' is a folder, not a database");
    }
    // Comes before the stream is opened, because opening a named pipe for reading would block
    // until a writer appears.
    if (!S_ISREG(st.st_mode)) {
        throw DataError(errc::kNotADatabase,
                        "'" + path + "' ist keine gewöhnliche Datei, keine Datenbank / '" + path +
                            "' is not a regular file, not a database");
    }
    // SQLite takes an empty file for a new database, so this case must end here.
    if (st.st_size == 0) {
        throw DataError(errc::kNotADatabase, "'" + path +
                                                 "' ist leer (0 Bytes), keine Datenbank / '" +
                                                 path + "' is empty (0 bytes), not a database");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(errc::kCannotOpen, CannotOpen(path));
    std::array<char, 32> head{};
    in.read(head.data(), head.size());
    auto got = static_cast<std::size_t>(in.gcount());
    std::string_view h(head.data(), got);
    // The explicit length 16 keeps the closing NUL in the comparison; without it the view would
    // end after 15 characters.
    if (h.starts_with(std::string_view("SQLite format 3\0", 16)))
        return OpenSqliteDatabase(request);
    // The text begins at offset 4 and is 15 long, so at least 19 bytes must have been read.
    if (got >= 19 &&
        (h.substr(4, 15) == "Standard Jet DB" || h.substr(4, 15) == "Standard ACE DB")) {
        return OpenJetDatabase(request);
    }
    throw DataError(errc::kNotADatabase,
                    "'" + path + "' ist weder eine SQLite- noch eine Access-Datenbank / '" + path +
                        "' is neither a SQLite nor an Access database");
}

}  // namespace feldwerk::data
