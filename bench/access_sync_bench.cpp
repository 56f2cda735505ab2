// The files of the Access sync benchmark (bench/run_access_bench.sh): a real
// table with a number primary key and no text index (indexTest's Table3: id
// Long, data Text 50) filled by the writer to N records, in a Jet 4 or an
// ACE file; a SQLite target of the same shape; the SQLite import (every
// 100th record left out and as many new ones, every 20th changed); and the
// check of a reconciled target: the consistency check, and the records as
// the import says they must be.
//
//   access_sync_bench target jet4|ace|sqlite FILE N   (SHARED_DATA: ../shared/data)
//   access_sync_bench import FILE N
//   access_sync_bench check FILE N
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "data/jet/AccessWriter.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/values/DataError.h"

namespace {

using namespace feldwerk::data;

constexpr const char* kTable = "Table3";
constexpr int kFirstId = 10;  // the real table's rows are 10 to 13

std::string Text(int id) {
    return "Satz " + std::to_string(id);
}

// The import's values: every 100th id left out, every 20th changed, N / 100 new.
std::map<int, std::string> ImportRows(int n) {
    std::map<int, std::string> rows;
    for (int id = kFirstId; id < kFirstId + n; ++id) {
        const int k = id - kFirstId;
        if (k % 100 == 99) continue;
        rows[id] = k % 20 == 7 ? "geändert " + std::to_string(id)
                   : id < 14   ? "bar" + std::to_string(id)
                               : Text(id);
    }
    for (int k = 0; k < n / 100; ++k) rows[10000000 + k] = "neu " + std::to_string(k);
    return rows;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(message);
    }
}

void SqliteTable(const std::string& file, const std::map<int, std::string>& rows) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "CREATE TABLE Table3 (id INTEGER PRIMARY KEY, data VARCHAR(50)); BEGIN;");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Table3 VALUES (?, ?)", -1, &s, nullptr);
    for (const auto& [id, text] : rows) {
        sqlite3_bind_int(s, 1, id);
        sqlite3_bind_text(s, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
}

std::map<int, std::string> TargetRows(int n) {
    std::map<int, std::string> rows;
    for (int id = kFirstId; id < kFirstId + n; ++id)
        rows[id] = id < 14 ? "bar" + std::to_string(id) : Text(id);
    return rows;
}

void AccessTarget(const std::string& kind, const std::string& file, int n) {
    const char* shared = std::getenv("SHARED_DATA");
    const std::filesystem::path source =
        std::filesystem::path(shared ? shared : "../shared/data") / "access" / "real" /
        (kind == "ace" ? "V2007/indexTestV2007.accdb" : "V2003/indexTestV2003.mdb");
    std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    auto w = jet::AccessWriter::Open(file);
    if (const auto refusal = w->Writable(kTable)) throw *refusal;
    const int have = static_cast<int>(w->Rows(kTable).size());
    for (int id = kFirstId + have; id < kFirstId + n; ++id) {
        w->BeginRecord();
        w->Append(kTable, {{0, Value::Int32(id)}, {1, Value::Text(Text(id))}});
        w->ReleaseRecord();
    }
    w->Commit();
}

// The reconciled target against what the import says.
int Check(const std::string& file, int n) {
    std::map<int, std::string> expected = TargetRows(n);
    for (const auto& [id, text] : ImportRows(n)) expected[id] = text;
    std::map<int, std::string> found;
    std::size_t findings = 0;
    if (file.ends_with(".sqlite")) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, data FROM Table3", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            found[sqlite3_column_int(s, 0)] =
                reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
    } else {
        const auto list = jet::CheckAccessFile(file);
        findings = list.size();
        for (std::size_t i = 0; i < list.size() && i < 5; ++i) {
            std::printf("  %s\n", list[i].Text().c_str());
        }
        auto w = jet::AccessWriter::Open(file);
        for (const auto& place : w->Rows(kTable)) {
            const auto row = w->Read(kTable, place);
            found[static_cast<int>(row[0].IntegerValue())] = row[1].AsText();
        }
    }
    const bool same = found == expected;
    std::printf("check %s: %zu findings, %zu records, %s\n", file.c_str(), findings, found.size(),
                same ? "as expected" : "NOT as expected");
    return findings == 0 && same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "target" && argc == 5) {
            const std::string kind = argv[2];
            const int n = std::stoi(argv[4]);
            if (kind == "sqlite") {
                SqliteTable(argv[3], TargetRows(n));
            } else {
                AccessTarget(kind, argv[3], n);
            }
            return 0;
        }
        if (command == "import" && argc == 4) {
            SqliteTable(argv[2], ImportRows(std::stoi(argv[3])));
            return 0;
        }
        if (command == "check" && argc == 4) return Check(argv[2], std::stoi(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: access_sync_bench target jet4|ace|sqlite FILE N | import FILE N | check "
                 "FILE N\n");
    return 2;
}
