// The Artikel table pair the run is measured on, and the two references
// it is measured against, on plain SQLite:
//   artikel_bench generate DIR N   ziel/import pairs without index (plain),
//                                  with a unique index on ArtNr (idx) and
//                                  with ArtNr as primary key (pk)
//   artikel_bench sync TARGET IMPORT   set-based sync of TARGET from IMPORT
//   artikel_bench check A B        A equals B record for record by ArtNr
// The import holds every target record, 5% of them changed in two fields,
// and 1% new records, in shuffled order. ArtNr values never differ only in
// letter case and no change makes a value Null or empty, so a case-blind and
// a binary comparison agree.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ArtikelRecords.h"

namespace {

using namespace feldwerk::bench;

// Writes the generated record pair to SQLite files, brings a target in line with an import by two
// set-based statements, and compares two files with a single query. Generate passes the same two
// record lists to Write for each key variant, so the files of one side differ only in how ArtNr is
// keyed. Sync and Check work on two files at once by opening one and attaching the other. Handles
// are held by owning pointers, and errors travel as exceptions to main, which turns them into exit
// code 1.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Statements have to be finalized before their connection closes, as sqlite3_close refuses while
// any is open. Declaring each Stmt after its Db ensures this, on an exception too.
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// sqlite3_open usually hands back a handle even when it fails. It is therefore owned before the
// result is tested, which closes it on the throw, and the message is read while it is still open.
Db OpenDb(const std::string& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open(file.c_str(), &raw);
    Db db(raw);
    if (rc != SQLITE_OK) throw std::runtime_error(file + ": " + sqlite3_errmsg(raw));
    return db;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's own allocation, so it is copied before being freed and thrown.
        std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text + " in: " + sql);
    }
}

Stmt Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    // On failure raw stays null, so there is nothing to finalize before the throw.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
    return Stmt(raw);
}

// Both table layouts keep the same column order, which the numbered parameters in Write and the
// SELECT * in Sync rely on.
const char* kColumns =
    "(ID INTEGER, ArtNr VARCHAR(20) NOT NULL, Bezeichnung VARCHAR(60), Preis CURRENCY, "
    "Menge INTEGER, Aktiv BOOLEAN NOT NULL, Geaendert DATETIME, Notiz MEMO)";
const char* kColumnsPk =
    "(ID INTEGER, ArtNr VARCHAR(20) NOT NULL PRIMARY KEY, Bezeichnung VARCHAR(60), "
    "Preis CURRENCY, Menge INTEGER, Aktiv BOOLEAN NOT NULL, Geaendert DATETIME, Notiz MEMO)";

enum class Variant { Plain, Index, PrimaryKey };

void Write(const std::filesystem::path& file, const std::vector<Artikel>& rows, Variant v) {
    // A file left by an earlier run would make CREATE TABLE fail.
    std::filesystem::remove(file);
    Db db = OpenDb(file.string());
    // Without a journal there is no rollback, so a run broken off midway can leave an unusable
    // file; it has to be generated again.
    Exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(db.get(),
         std::string("CREATE TABLE Artikel ") + (v == Variant::PrimaryKey ? kColumnsPk : kColumns));
    // One transaction around all inserts, as each would otherwise commit on its own.
    Exec(db.get(), "BEGIN");
    Stmt s = Prepare(db.get(), "INSERT INTO Artikel VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const Artikel& a : rows) {
        sqlite3_bind_int64(s.get(), 1, a.id);
        // SQLITE_STATIC makes SQLite use the string in place without a copy. That holds because
        // rows outlives every step and is not modified here.
        sqlite3_bind_text(s.get(), 2, a.artNr.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s.get(), 3, a.bezeichnung.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(s.get(), 4, static_cast<double>(a.cents) / 100.0);
        sqlite3_bind_int64(s.get(), 5, a.menge);
        sqlite3_bind_int(s.get(), 6, a.aktiv ? 1 : 0);
        sqlite3_bind_text(s.get(), 7, a.geaendert.c_str(), -1, SQLITE_STATIC);
        if (a.notiz.empty()) {
            // Resetting a statement keeps its bindings, so Null must be bound explicitly;
            // otherwise record 11 of the target would take over the note of record 10.
            sqlite3_bind_null(s.get(), 8);
        } else {
            sqlite3_bind_text(s.get(), 8, a.notiz.c_str(), -1, SQLITE_STATIC);
        }
        if (sqlite3_step(s.get()) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        sqlite3_reset(s.get());
    }
    Exec(db.get(), "COMMIT");
    // Built after the rows are in, so the inserts do not have to maintain it one by one.
    if (v == Variant::Index) Exec(db.get(), "CREATE UNIQUE INDEX Artikel_ArtNr ON Artikel (ArtNr)");
}

int Generate(const std::filesystem::path& dir, long n) {
    std::filesystem::create_directories(dir);
    const ArtikelPair pair = MakeArtikelPair(n);
    const std::vector<Artikel>& ziel = pair.ziel;
    const std::vector<Artikel>& import = pair.import;
    const std::size_t changed = pair.changed;
    const struct {
        const char* suffix;
        Variant variant;
    } variants[] = {{"", Variant::Plain}, {"_idx", Variant::Index}, {"_pk", Variant::PrimaryKey}};
    for (const auto& v : variants) {
        Write(dir / ("ziel" + std::string(v.suffix) + ".sqlite"), ziel, v.variant);
        Write(dir / ("import" + std::string(v.suffix) + ".sqlite"), import, v.variant);
    }
    std::printf("%ld target records, %zu import records (%zu changed, %ld new)\n", n, import.size(),
                changed, n / 100);
    return 0;
}

// ArtNr is absent because it is the join key and already equal; i is the alias Sync gives the
// import table.
const char* kSetColumns =
    "ID = i.ID, Bezeichnung = i.Bezeichnung, Preis = i.Preis, Menge = i.Menge, "
    "Aktiv = i.Aktiv, Geaendert = i.Geaendert, Notiz = i.Notiz";
// IS NOT treats Null as an ordinary value. When record 5 goes from no note to "geaendert 5", <>
// would yield Null and the row would be passed over.
const char* kDiffers =
    "(Artikel.ID IS NOT i.ID OR Artikel.Bezeichnung IS NOT i.Bezeichnung OR "
    "Artikel.Preis IS NOT i.Preis OR Artikel.Menge IS NOT i.Menge OR Artikel.Aktiv IS NOT "
    "i.Aktiv OR Artikel.Geaendert IS NOT i.Geaendert OR Artikel.Notiz IS NOT i.Notiz)";

int Sync(const std::string& target, const std::string& import) {
    Db db = OpenDb(target);
    Stmt attach = Prepare(db.get(), "ATTACH DATABASE ?1 AS imp");
    // Binding the path as a parameter means that quotes in it need no escaping.
    sqlite3_bind_text(attach.get(), 1, import.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(attach.get()) != SQLITE_DONE) throw std::runtime_error("attach failed");
    Exec(db.get(), "BEGIN");
    Exec(db.get(), std::string("UPDATE main.Artikel SET ") + kSetColumns +
                       " FROM imp.Artikel AS i WHERE Artikel.ArtNr = i.ArtNr AND " + kDiffers);
    // sqlite3_changes reports the latest finished statement, so it must be read before the INSERT
    // runs. Because of kDiffers it counts records that really differ: 50 for a fresh pair with n =
    // 1000.
    const int updated = sqlite3_changes(db.get());
    // Running after the UPDATE spares the new records a comparison with themselves. The look-up by
    // ArtNr can use the key of the indexed variants; for n = 1000 it leaves 10 records to insert.
    Exec(db.get(),
         "INSERT INTO main.Artikel SELECT * FROM imp.Artikel AS i WHERE NOT EXISTS "
         "(SELECT 1 FROM main.Artikel AS z WHERE z.ArtNr = i.ArtNr)");
    const int inserted = sqlite3_changes(db.get());
    Exec(db.get(), "COMMIT");
    std::printf("%d updated, %d inserted\n", updated, inserted);
    return 0;
}

// Every field through its type: currency to four decimals, Yes/No as
// true/false, dates as dates.
const char* kTyped =
    "SELECT ArtNr, ID, Bezeichnung, CAST(round(Preis * 10000) AS INTEGER), Menge, "
    "Aktiv <> 0, julianday(Geaendert), Notiz FROM ";

// EXCEPT compares whole records, counts Nulls as equal and is run in both directions, since one
// direction alone would miss records that only the other side has.
int Check(const std::string& a, const std::string& b) {
    Db db = OpenDb(a);
    Stmt attach = Prepare(db.get(), "ATTACH DATABASE ?1 AS other");
    sqlite3_bind_text(attach.get(), 1, b.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(attach.get()) != SQLITE_DONE) throw std::runtime_error("attach failed");
    const std::string left = std::string(kTyped) + "main.Artikel";
    const std::string right = std::string(kTyped) + "other.Artikel";
    Stmt q = Prepare(db.get(),
                     "SELECT (SELECT count(*) FROM main.Artikel), (SELECT count(*) FROM "
                     "other.Artikel), (SELECT count(DISTINCT ArtNr) FROM main.Artikel), "
                     "(SELECT count(*) FROM (" +
                         left + " EXCEPT " + right + ")), (SELECT count(*) FROM (" + right +
                         " EXCEPT " + left + "))");
    if (sqlite3_step(q.get()) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db.get()));
    const auto col = [&](int i) { return sqlite3_column_int64(q.get(), i); };
    // EXCEPT also drops duplicates, so a record stored twice in A would show no difference. The
    // equal totals and the distinct key count catch that.
    const bool same = col(0) == col(1) && col(2) == col(0) && col(3) == 0 && col(4) == 0;
    std::printf("check: %lld and %lld records, %lld distinct keys, %lld and %lld differing: %s\n",
                static_cast<long long>(col(0)), static_cast<long long>(col(1)),
                static_cast<long long>(col(2)), static_cast<long long>(col(3)),
                static_cast<long long>(col(4)), same ? "equal" : "DIFFERENT");
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "generate") return Generate(args[1], std::stol(args[2]));
        if (args.size() == 3 && args[0] == "sync") return Sync(args[1], args[2]);
        if (args.size() == 3 && args[0] == "check") return Check(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artikel_bench: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: artikel_bench generate DIR N | sync TARGET IMPORT | check A B\n");
    return 2;
}
