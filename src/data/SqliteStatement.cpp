/*
 * Quotes names for SQL text and turns SQLite result codes into DataError. ThrowSqlite looks at the
 * extended code first, for the constraints that have a message of their own, then at the primary
 * code; every path ends in a throw.
 */
#include "data/SqliteStatement.h"

#include "data/DataError.h"

namespace feldwerk::data {

// Doubles each quote inside the name, so that it cannot end the identifier early: a"b becomes
// "a""b".
std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

void ThrowSqlite(sqlite3* db, int rc, std::string_view what) {
    // The connection keeps only the state of its latest call, so this must run before another call
    // on db replaces it. Without a connection, rc is all there is.
    int extended = db ? sqlite3_extended_errcode(db) : rc;
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (extended) {
        case SQLITE_CONSTRAINT_NOTNULL:
            throw DataError(
                errc::kNullNotAllowed,
                "Das Feld darf nicht leer sein / the field cannot be empty (" + message + ")");
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            throw DataError(errc::kDuplicateKey,
                            "Der Wert würde einen eindeutigen Schlüssel doppelt vergeben / the "
                            "value would duplicate a unique key (" +
                                message + ")");
        default:
            break;
    }
    // The low byte is the primary code: 266, a failed read, gives 266 & 0xff = 10, which is
    // SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_READONLY:
            throw DataError(
                errc::kReadOnly,
                "Die Datenbank ist schreibgeschützt / the database is read-only (" + message + ")");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw DataError(errc::kLocked,
                            "Die Datenbank ist von einem anderen Programm gesperrt / the database "
                            "is locked by another program (" +
                                message + ")");
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            throw DataError(errc::kNotADatabase,
                            "Die Datei ist keine lesbare Datenbank oder beschädigt / the file is "
                            "not a readable database or is damaged (" +
                                message + ")");
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
            throw DataError(errc::kCannotOpen,
                            "Die Datei kann nicht gelesen oder geschrieben werden / the file "
                            "cannot be read or written (" +
                                message + ")");
        // Reached by the constraints without a case above, such as CHECK or a foreign key; only
        // the text tells them from a duplicate key.
        case SQLITE_CONSTRAINT:
            throw DataError(errc::kDuplicateKey,
                            "Eine Bedingung der Tabelle verbietet den Wert / a constraint of the "
                            "table refuses the value (" +
                                message + ")");
        default:
            throw DataError(errc::kCannotOpen, message);
    }
}

}  // namespace feldwerk::data
