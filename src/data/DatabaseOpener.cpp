/*
 * Chooses the engine for a database from the path and then from the first bytes of the file, and
 * passes the request on unchanged. A path for which no engine is chosen ends in a DataError.
 */
#include "data/DatabaseOpener.h"

#include <sys/stat.h>
#include <array>
#include <cstring>
#include <fstream>

#include "data/DataError.h"
#include "data/JetEngine.h"
#include "data/OdbcEngine.h"
#include "data/SqliteEngine.h"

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
    // Must come before stat: an ODBC request names no file and would be refused as one that cannot
    // be opened.
    if (path.starts_with(kOdbcPrefix)) return OpenOdbcDatabase(request);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        throw DataError(errc::kCannotOpen, CannotOpen(path));
    if (!S_ISREG(st.st_mode)) {
        throw DataError(errc::kNotADatabase,
                        "'" + path + "' ist keine Datenbankdatei / is not a database file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(errc::kCannotOpen, CannotOpen(path));
    std::array<char, 32> head{};
    in.read(head.data(), head.size());
    auto got = static_cast<std::size_t>(in.gcount());
    std::string_view h(head.data(), got);
    // The explicit length 16 keeps the closing zero byte in the comparison.
    if (h.starts_with(std::string_view("SQLite format 3\0", 16)))
        return OpenSqliteDatabase(request);
    // The text ends at 4 + 15 = 19 bytes; the length test also keeps substr(4) from throwing on
    // very short files.
    if (got >= 19 &&
        (h.substr(4, 15) == "Standard Jet DB" || h.substr(4, 15) == "Standard ACE DB")) {
        return OpenJetDatabase(request);
    }
    throw DataError(errc::kNotADatabase, "'" + path +
                                             "' ist keine Datenbank, die gelesen werden kann / is "
                                             "not a database that can be read");
}

}  // namespace feldwerk::data
