/*
 * Quotes identifiers for SQL text and turns SQLite failures into DataError numbers. ThrowSqlite
 * narrows a failure in stages: first the extended code for constraint kinds, then a check for a
 * full disk, then the primary code in the low byte. The disk check may question the connection's
 * files about their last system error, so it has to run before later file operations replace that
 * error.
 */
#include "data/sqlite/SqliteStatement.h"

#include <cerrno>

#include "data/values/DataError.h"

namespace feldwerk::data {

// Doubling an inner quote keeps it from ending the identifier: a"b becomes "a""b". An empty name
// gives just the two outer quotes.
std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

namespace {

bool NoRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// True when the last failure of an I/O call on db's file or its journal was
// a write the disk (or the file size limit) had no room for: SQLite names
// only some of them FULL, the others a plain I/O error.
bool NoRoomLeft(sqlite3* db) {
    if (NoRoom(sqlite3_system_errno(db))) return true;
    int error = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK &&
        NoRoom(error)) {
        return true;
    }
    sqlite3_file* journal = nullptr;
    // A journal that is not open can have no method table, and calling through it would
    // dereference null.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK ||
        journal == nullptr || journal->pMethods == nullptr) {
        return false;
    }
    // Cleared because the query on the main file may have filled it. The call's result is ignored:
    // a journal that does not answer leaves 0, which counts as room left.
    error = 0;
    journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &error);
    return NoRoom(error);
}

}  // namespace

void ThrowSqlite(sqlite3* db, int rc, std::string_view what) {
    // The connection knows the finer code even when rc is only the primary one. Without a
    // connection, rc has to serve for both the code and the message text.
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
    // This must come before the switch below, which would report the same I/O error as
    // kCannotOpen. Without a connection only SQLITE_FULL is recognised.
    if ((rc & 0xff) == SQLITE_FULL || (db && (rc & 0xff) == SQLITE_IOERR && NoRoomLeft(db))) {
        throw DataError(errc::kDiskFull,
                        "Nicht genügend Speicherplatz auf dem Datenträger / Not enough space on "
                        "disk (" +
                            message + ")");
    }
    // Masking drops the extended part, so 2067 (SQLITE_CONSTRAINT_UNIQUE) would become 19
    // (SQLITE_CONSTRAINT). That is why the unique and not-null cases are told apart earlier, on
    // the unmasked code.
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
